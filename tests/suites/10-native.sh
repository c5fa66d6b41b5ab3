#!/usr/bin/env bash
# needs: cmake make g++ libgtest-dev
# The native build and its whole test suite: the logic, the binary through pipes, in a
# pseudo-terminal and in a terminal emulator.
set -euo pipefail
cmake -S . -B build
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j 4
