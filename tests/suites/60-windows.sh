#!/usr/bin/env bash
# needs: cmake make g++-mingw-w64-x86-64 googletest wine wine64
# The Windows build, cross-compiled with MinGW-w64, and its tests run under Wine: the logic, the
# program through pipes and files, and at a console (a pseudo console inside Wine). Wine keeps its
# state in a prefix inside the build tree, made by the first test; no display is needed.
set -euo pipefail
build=build-windows
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"

# When the tests are over, Wine's server for the prefix goes too, whatever their outcome.
export WINEPREFIX="$PWD/$build/wineprefix"
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --preset windows
wineserver -w
