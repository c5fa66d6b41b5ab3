#!/usr/bin/env bash
# needs: cmake make g++ libgtest-dev
# The float text against an exact oracle, for every float the dialogue can write: each magnitude
# below ten million with both signs, and every NaN (about 2.5 billion values); and every float,
# those and the larger ones (4.3 billion), against the C++ library's conversion. Some 16
# CPU-minutes: eight minutes on two cores. The oracle's own test, on values whose text is known,
# runs first.
set -euo pipefail
cmake --preset verify
cmake --build --preset verify -j "$(nproc)" --target float_oracle_test verify_float_text
build-verify/tests/float_oracle_test --gtest_brief=1
build-verify/tests/verify_float_text
