#!/usr/bin/env bash
# needs: cmake make g++ clang lld-14 llvm-14 libgtest-dev dosbox mtools python3
# The DOS build (SREDNIA.COM, its package, the programs its tests run inside DOS and those of its
# benchmark), checked for what DOSBox and a 386 can run, then its tests: the host-side ones in a
# native build made for them, which run DOSBox headless (no window, no sound) on drives of their
# own. Last, the DOS benchmark, three rounds of it (bench/dos/run.sh), which prints its figures
# and judges none of them.
set -euo pipefail
dos=build-dos
host=build-dos-host
cmake --preset dos -DSREDNIA_BENCH=ON
cmake --build --preset dos -j 4
cmake --build --preset dos --target package

# The code of every program as it was linked (NAME.elf, from which NAME.COM is taken): no
# instruction that the 386 lacks (cmov, bswap and the like hang DOSBox or an old PC), and no
# coprocessor instruction but where the program has found the coprocessor: in the float
# operations (__addsf3, __divsf3, __floatsisf, called from main on), and in the start-up's test
# for it (_start: FNINIT, FNSTSW and FNSTCW, which a 386 without one runs as no-ops). Every
# program that computes a mean must have those operations, or the check would see nothing.
objdump=$(command -v llvm-objdump-14 || echo /usr/lib/llvm-14/bin/llvm-objdump)
for elf in "$dos"/SREDNIA.elf "$dos"/tests/dos/programs/*.elf "$dos"/bench/dos/*.elf; do
  [ -e "$elf" ] || continue
  "$objdump" -d --no-show-raw-insn --triple=i386-unknown-none-code16 "$elf" | awk -F'\t' -v elf="$elf" '
    /^[0-9a-f]+ <.*>:$/ { function_name = substr($0, index($0, "<") + 1); sub(/>:$/, "", function_name) }
    /^ *[0-9a-f]+: / {
      split($2, m, " "); op = m[1]; instructions++
      if (op ~ /^(cmov[a-z]+|bswap[a-z]*|cmpxchg[a-z0-9]*|xadd[a-z]*|rdtsc|cpuid|invd|wbinvd|invlpg)$/) {
        print elf ": " function_name ": " op ", which the 386 lacks"; bad = 1
      }
      if (op ~ /^(f[a-z0-9]+|wait)$/) {
        if (function_name ~ /^__(addsf3|divsf3|floatsisf)$/) { helpers++ }
        else if (!(function_name == "_start" && op ~ /^(fninit|fnstsw|fnstcw)$/)) {
          print elf ": " function_name ": " op ", a coprocessor instruction before the coprocessor was found"; bad = 1
        }
      }
    }
    END {
      if (instructions == 0) { print elf ": no code found"; bad = 1 }
      if (elf ~ /(SREDNIA|MEANS|PLAIN)\.elf$/ && helpers == 0) {
        print elf ": no float operation on the coprocessor found"; bad = 1
      }
      exit bad
    }' >&2 || { echo "instructions that DOSBox or a 386 cannot run where they stand" >&2; exit 1; }
done
size=$(stat -c %s "$dos/SREDNIA.COM")
echo "SREDNIA.COM: $size bytes"
[ "$size" -le 4096 ] || { echo "SREDNIA.COM has grown past 4 KiB" >&2; exit 1; }

cmake -S . -B "$host" -DSREDNIA_WERROR=ON -DSREDNIA_DOS_BUILD_DIR="$PWD/$dos"
cmake --build "$host" -j 4 --target dos_test dos_arithmetic_test dos_handles_test
ctest --test-dir "$host" --output-on-failure -j 4 -R '^(dos|dos_float|dos_handles)\.'

bench/dos/run.sh 3

# The size the docs give, copied by tests/update_figures.sh from this suite's log: this run's.
echo "SREDNIA.COM: $size bytes" >"$dos/size.txt"
tests/update_figures.sh --check 70-dos "$dos/size.txt"
