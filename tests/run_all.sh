#!/usr/bin/env bash
# Builds srednia every way it is shipped and runs every test suite, one after the other:
# each script in tests/suites/ is one suite, run from the top of the source tree. The last
# lines printed are one line per suite; the exit status is 0 only if every suite passed. What each
# suite prints, its standard error too, is also kept in build-logs/SUITE.log, which ends with a line
# "suite SUITE: passed in N s" (or FAILED); tests/update_figures.sh copies figures from there.
#
#   tests/run_all.sh            every suite
#   tests/run_all.sh native     only the named suites (file names without .sh)
set -uo pipefail
cd "$(dirname "$0")/.."

suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then
  for f in tests/suites/*.sh; do suites+=("$(basename "$f" .sh)"); done
fi

mkdir -p build-logs
summary=()
failed=0
for s in "${suites[@]}"; do
  echo "=== suite $s"
  log=build-logs/$s.log
  start=$(date +%s)
  if bash "tests/suites/$s.sh" 2>&1 | tee "$log"; then
    verdict=passed
  else
    verdict=FAILED
    failed=1
  fi
  seconds=$(($(date +%s) - start))
  echo "suite $s: $verdict in $seconds s" >>"$log"
  summary+=("$(printf '%-7s %-12s %4ss' "$verdict" "$s" "$seconds")")
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $failed
