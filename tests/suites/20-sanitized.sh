#!/usr/bin/env bash
# needs: cmake make clang libclang-rt-14-dev libgtest-dev
# The whole test suite again, with everything built under AddressSanitizer and
# UndefinedBehaviorSanitizer: the program the end-to-end tests start as well as the tests. A
# finding ends the process with status 86 and its report on standard error (see
# tests/sanitizer_defaults.cpp), which fails the test that saw it.
set -euo pipefail
CXX=clang++ cmake -S . -B build-sanitized -DSREDNIA_SANITIZE=ON
cmake --build build-sanitized -j "$(nproc)"
ctest --test-dir build-sanitized --output-on-failure -j 4
