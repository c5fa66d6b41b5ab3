#!/usr/bin/env bash
# needs: cmake make g++ libgtest-dev emscripten chromium nodejs npm python3 poppler-utils
# The web build, made with emscripten: the page's site and srednia-node.js. The page is served
# from 127.0.0.1 alone by the tests' own server (tests/web/serve.js, gzipped) and run in headless
# Chromium, typed into as a student types; the POSIX pipe tests, with the table of cases every
# system runs, run on srednia-node.js. npm installs xterm.js for the site, and puppeteer-core and
# axe-core for the tests, from web/package-lock.json (tests/npm_packages.sh); the registry must be
# reachable the first time.
#
#   SREDNIA_SCREENSHOT=1 tests/run_all.sh 80-web    makes web/screenshot.png and
#                                                   web/screenshot-phone.png anew, too
set -euo pipefail
build=build-web
# The test's npm packages, installed anew whenever the lock file changes.
modules=$build/test-npm
tests/npm_packages.sh web "$modules"
cmake --preset web -DSREDNIA_WERROR=ON
cmake --build --preset web -j 4

# The sizes, and what the page loads together (all of the site but the source map, which only a
# browser's developer tools fetch); the docs give them, copied by tests/update_figures.sh from this
# suite's log, and the end of the suite checks that they are this run's.
sizes=$build/sizes.txt
{
  echo "The site, and srednia-node.js: bytes, and bytes gzipped"
  total=0
  total_gzipped=0
  for f in "$build"/site/* "$build/srednia-node.js"; do
    bytes=$(stat -c %s "$f")
    gzipped=$(gzip -9c "$f" | wc -c)
    printf '  %-16s %7d %7d\n' "$(basename "$f")" "$bytes" "$gzipped"
    case $f in
      */site/*.map | */srednia-node.js) ;;
      *) total=$((total + bytes)) && total_gzipped=$((total_gzipped + gzipped)) ;;
    esac
  done
  printf '  %-16s %7d %7d   (all that the page loads)\n' total "$total" "$total_gzipped"
} | tee "$sizes"
# The program carries no code it never runs (the page's terminal never draws a line again): it
# stays within 40 KiB.
wasm=$(stat -c %s "$build/site/srednia.wasm")
[ "$wasm" -le 40960 ] || { echo "srednia.wasm has grown past 40 KiB: $wasm bytes" >&2; exit 1; }

# What node itself takes, which the docs give beside the memory test of srednia-node.js.
echo "node alone, doing nothing: $(node -e 'console.log(Math.round(process.resourceUsage().maxRSS / 1024))') MiB at its peak"

# The pipe tests on srednia-node.js, a native test program that starts it.
cmake -S tests/web -B "$build/node-pipes" -DSREDNIA_NODE_FILTER="$PWD/$build/srednia-node.js"
cmake --build "$build/node-pipes" -j 4
ctest --test-dir "$build/node-pipes" -j 4 --output-on-failure --no-tests=error

# The page in Chromium, with the dialogue's text that the node-pipes build wrote: the program in
# the terminal, the page for the keyboard and a screen reader, on every screen, the redirected
# runs and the checker, and the page around the program.
text=$build/node-pipes/dialogue_text.js
for page_test in page_test access_test screens_test redirect_test site_test paste_test; do
  node "tests/web/$page_test.js" "$build/site" "$modules/node_modules" "$text"
done
if [ -n "${SREDNIA_SCREENSHOT:-}" ]; then
  node tests/web/page_test.js "$build/site" "$modules/node_modules" "$text" \
    --screenshot web/screenshot.png
  node tests/web/screens_test.js "$build/site" "$modules/node_modules" "$text" \
    --screenshot web/screenshot-phone.png
fi
tests/update_figures.sh --check 80-web "$sizes"
