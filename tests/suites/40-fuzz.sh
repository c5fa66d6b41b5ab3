#!/usr/bin/env bash
# needs: cmake make clang libclang-rt-14-dev
# The libFuzzer targets in fuzz/, built with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# run side by side for a minute each (SREDNIA_FUZZ_SECONDS to change it) from a copy of their seed
# corpus, so the tree stays as it is. A failed check, crash, leak, hang or excess memory fails the
# suite; the input that caused it is left in build-fuzz/findings/.
set -euo pipefail
shopt -s nullglob
seconds=${SREDNIA_FUZZ_SECONDS:-60}
targets=(integer_reader dialogue line_input)

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

rm -rf build-fuzz/corpus build-fuzz/findings
mkdir -p build-fuzz/corpus build-fuzz/findings
pids=()
for t in "${targets[@]}"; do
  cp -r "fuzz/corpus/$t" "build-fuzz/corpus/$t"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 \
    -dict=fuzz/integer.dict -artifact_prefix="build-fuzz/findings/$t-" -print_final_stats=1 \
    "build-fuzz/corpus/$t" >"build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "build-fuzz/$t.log")
    echo "fuzz_$t: no fault in $runs runs, $(ls "build-fuzz/corpus/$t" | wc -l) inputs in the corpus"
  else
    failed=1
    echo "fuzz_$t FAILED; the end of build-fuzz/$t.log:"
    tail -n 40 "build-fuzz/$t.log"
    for f in "build-fuzz/findings/$t-"*; do echo "to run it again: build-fuzz/fuzz/fuzz_$t $f"; done
  fi
done
exit $failed
