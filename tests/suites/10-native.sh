#!/usr/bin/env bash
# needs: cmake make g++ libgtest-dev tmux groff-base dpkg-dev file lintian
# The native build and its whole test suite: the logic, the binary through pipes, in a
# pseudo-terminal and in a terminal emulator, the manual page, installing, and the Debian package
# (made with Debian's build flags) and lintian on it.
set -euo pipefail
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev
