#!/usr/bin/env bash
# needs: cmake make emscripten chromium nodejs npm
# Measures the page; not part of the tests (bench/page/page_bench.js says what and how).
#
#   bench/page/run.sh [ROUNDS]      (from anywhere; ROUNDS of each measure, default 5)
#
# tests/install_needs.sh bench-page installs what it needs (emscripten, npm, chromium). Builds the site with the web
# preset, installs Lighthouse as bench/page/package-lock.json pins it (12.2.3, the last that runs
# on Node 20; the npm registry must be reachable the first time) into build-web/bench-npm/, and
# runs it with Debian's chromium, which it never downloads.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}

cmake --preset web >/dev/null
cmake --build --preset web -j 4 >/dev/null

modules=build-web/bench-npm
tests/npm_packages.sh bench/page "$modules"
node bench/page/page_bench.js build-web/site "$modules/node_modules" "$rounds"
