#!/usr/bin/env bash
# needs: cmake make g++ libbenchmark-dev strace time
# Measures srednia against the programs a user would otherwise run; not part of the tests.
#
#   bench/run.sh [ROUNDS]      (from anywhere; ROUNDS of the large run, default 30)
#
# tests/install_needs.sh bench installs what it needs. Builds everything in build-bench/ with the
# flags srednia is shipped with, then:
#   1. whole runs, every program in turn round after round (bench_runner): the largest dialogue
#      (a count of 32767, every grade from a file, output to a file) and the three-grade one,
#      reported as ratios of times measured side by side;
#   2. the system calls of one run of each (strace -c -f);
#   3. the peak memory of one run of each (/usr/bin/time);
#   4. the micro-benchmarks of the number formats (Google Benchmark);
#   5. srednia's CPU time for a paste at a prompt of 1 KB and of 100 KB, in a pseudo-terminal
#      (paste_bench).
# On a machine like the CI one: taskset -c 0,1 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-30}

cmake -S . -B build-bench -DSREDNIA_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo 32767
  for ((i = 0; i < 32767; i++)); do echo $((2 + i * 7 % 4)); done
} >"$work/large.txt"
printf '3\n5\n4\n4\n' >"$work/small.txt"

b=build-bench
programs=(
  "srednia=$b/srednia"
  "iostream=$b/bench/baseline_iostream"
  "stdio=$b/bench/baseline_stdio"
  # Not a baseline: it tells the cost of the flushing rule from the cost of the code.
  "stdio_flushing=$b/bench/baseline_stdio_flushing"
)

echo "=== machine"
# (What the machine is only describes it: where lscpu cannot tell, as without /sys, it is left out.)
{ lscpu || true; } |
  sed -n 's/^Model name: *//p; s/^CPU(s): */CPUs: /p; s/^Thread(s) per core: */Threads per core: /p'
echo "CPUs allowed: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg)"
system=$(. /etc/os-release && echo "$PRETTY_NAME")
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$b/CMakeCache.txt")
echo "System: $system; compiler: $("$compiler" --version | head -n 1); C library: $(getconf GNU_LIBC_VERSION)"

echo "=== whole runs"
large=$(stat -c %s "$work/large.txt")
small=$(stat -c %s "$work/small.txt")
echo "inputs: $large bytes (the largest dialogue), $small bytes (the three-grade one)"
"$b/bench/bench_runner" "largest dialogue (count 32767)" "$rounds" "$work/large.txt" \
  "$work/out" "${programs[@]}"
"$b/bench/bench_runner" "three-grade dialogue" $((rounds * 10)) "$work/small.txt" "$work/out" \
  "${programs[@]}"

echo "=== system calls of one run (strace -c -f), and peak memory (/usr/bin/time)"
printf '  %-20s %-8s %8s %8s %8s %8s\n' program dialogue calls write read "peak KiB"
for entry in "${programs[@]}"; do
  name=${entry%%=*}
  program=${entry#*=}
  for load in large small; do
    setsid -w strace -c -f -o "$work/strace" "$program" <"$work/$load.txt" >"$work/out"
    peak=$(setsid -w /usr/bin/time -f %M "$program" <"$work/$load.txt" 2>&1 >"$work/out")
    awk -v name="$name" -v load="$load" -v peak="$peak" '
      $NF == "write" { write = $4 } $NF == "read" { read = $4 } $NF == "total" { total = $4 }
      END { printf "  %-20s %-8s %8d %8d %8d %8d\n", name, load, total, write, read, peak }
    ' "$work/strace"
  done
done

echo "=== micro-benchmarks"
"$b/bench/micro_bench" --benchmark_min_time=0.5

echo "=== a paste at a prompt"
"$b/bench/paste_bench" "$b/srednia" 10 1000 4000 100000
