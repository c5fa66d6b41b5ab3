#!/usr/bin/env bash
# needs: cmake make clang libclang-rt-14-dev libgtest-dev
# The whole test suite again, with everything built under AddressSanitizer and
# UndefinedBehaviorSanitizer: the program the end-to-end tests start as well as the tests. A
# finding ends the process with status 86 and its report on standard error (see
# tests/sanitizer_defaults.cpp), which fails the test that saw it.
set -euo pipefail
cmake --preset sanitized
cmake --build --preset sanitized -j "$(nproc)"
ctest --preset sanitized
