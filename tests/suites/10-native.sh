#!/usr/bin/env bash
# needs: cmake make g++ libgtest-dev tmux groff-base dpkg-dev file lintian util-linux
# The native build and its whole test suite: the logic, the binary through pipes, in a
# pseudo-terminal and in a terminal emulator, the manual page, installing, and the Debian package
# (made with Debian's build flags) and lintian on it. The tests run in a PID namespace of their
# own (tests/leaves_nothing.sh, as root), and fail if anything they started still runs once they
# have ended.
set -euo pipefail
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
tests/leaves_nothing.sh ctest --preset dev
