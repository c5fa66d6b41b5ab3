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
# for it (srednia_dos_386: FNINIT, FNSTSW and FNSTCW, which a 386 without one runs as no-ops).
# Every program that computes a mean must have those operations, or the check would see nothing.
# The file's first instructions (_start, at offset 0x100, up to srednia_dos_386) are the 8086's:
# they tell an older processor from the 386 and say so on it. There every instruction must be one
# of the 8086's (a mnemonic of the list below, and no opcode byte that the 8086 lacks: no 0Fh,
# no operand or address size prefix (66h, 67h), no FS or GS (64h, 65h), nothing of the 186's:
# 60h-63h, 68h-6Fh, C0h, C1h, C8h, C9h), and each jump stay in them or go to srednia_dos_386, the
# verdict, which must be there.
objdump=$(command -v llvm-objdump-14 || echo /usr/lib/llvm-14/bin/llvm-objdump)
for elf in "$dos"/SREDNIA.elf "$dos"/tests/dos/programs/*.elf "$dos"/bench/dos/*.elf; do
  [ -e "$elf" ] || continue
  "$objdump" -d --triple=i386-unknown-none-code16 "$elf" | awk -F'\t' -v elf="$elf" '
    BEGIN {
      i8086 = "^(aaa|aad|aam|aas|cbtw|clc|cld|cli|cmc|cwtd|daa|das|hlt|int|int3|into|iretw?|lahf|" \
              "lock|rep|repne|sahf|stc|std|sti|xlatb?|j(a|ae|b|be|e|ne|g|ge|l|le|o|no|p|np|s|ns|cxz)|" \
              "jmpw?|ljmpw?|callw?|lcallw?|retw?|lretw?|loop|loope|loopne|nop|" \
              "(adc|add|and|cmp|dec|div|idiv|imul|in|inc|lds|lea|les|mov|mul|neg|not|or|out|pop|" \
              "popf|push|pushf|rcl|rcr|rol|ror|sar|sbb|shl|shr|sub|test|xchg|xor|cmps|lods|movs|" \
              "scas|stos)[bw]?)$"
    }
    /^[0-9a-f]+ <.*>:$/ {
      function_name = substr($0, index($0, "<") + 1); sub(/>:$/, "", function_name)
      if (functions++ == 0 && $0 !~ /^0+100 <_start>:$/) { print elf ": the file does not begin with _start"; bad = 1 }
      if (function_name == "srednia_dos_386") { seen_386 = 1 }
    }
    /^ *[0-9a-f]+: / {
      split($2, m, " "); op = m[1]; instructions++
      if (op ~ /^(cmov[a-z]+|bswap[a-z]*|cmpxchg[a-z0-9]*|xadd[a-z]*|rdtsc|cpuid|invd|wbinvd|invlpg)$/) {
        print elf ": " function_name ": " op ", which the 386 lacks"; bad = 1
      }
      if (op ~ /^(f[a-z0-9]+|wait)$/) {
        if (function_name ~ /^__(addsf3|divsf3|floatsisf)$/) { helpers++ }
        else if (!(function_name == "srednia_dos_386" && op ~ /^(fninit|fnstsw|fnstcw)$/)) {
          print elf ": " function_name ": " op ", a coprocessor instruction before the coprocessor was found"; bad = 1
        }
      }
      if (function_name == "_start") {
        code = $1; sub(/^ *[0-9a-f]+: */, "", code); sub(/ +$/, "", code)
        n = split(code, bytes, " ")
        for (b = 1; b < n && bytes[b] ~ /^(26|2e|36|3e|f0|f2|f3)$/; b++) {}
        mnemonic = op
        if (op ~ /^(rep|repne|lock)$/) { for (f = 3; f <= NF && $f == ""; f++) {} split($f, m, " "); mnemonic = m[1] }
        operands = $3; sub(/ *#.*$/, "", operands)
        if (bytes[b] ~ /^(0f|6[0-9a-f]|c[0189])$/ || op !~ i8086 || mnemonic !~ i8086) {
          print elf ": _start: " code " (" op " " operands "), which the 8086 lacks"; bad = 1
        }
        if (match($0, /<[^>]*>/)) {
          target = substr($0, RSTART + 1, RLENGTH - 2)
          if (target == "srednia_dos_386") { verdicts++ }
          else if (target !~ /^_start(\+0x[0-9a-f]+)?$/) {
            print elf ": _start: " op " " operands ", out of the 8086 code elsewhere than to srednia_dos_386"; bad = 1
          }
        }
      }
    }
    END {
      if (instructions == 0) { print elf ": no code found"; bad = 1 }
      if (!seen_386 || verdicts == 0) { print elf ": no jump from _start to srednia_dos_386, the 386 verdict"; bad = 1 }
      if (elf ~ /(SREDNIA|MEANS|PLAIN)\.elf$/ && helpers == 0) {
        print elf ": no float operation on the coprocessor found"; bad = 1
      }
      exit bad
    }' >&2 || { echo "instructions that DOSBox, a 386 or an 8086 cannot run where they stand" >&2; exit 1; }
done
size=$(stat -c %s "$dos/SREDNIA.COM")
echo "SREDNIA.COM: $size bytes"
[ "$size" -le 4096 ] || { echo "SREDNIA.COM has grown past 4 KiB" >&2; exit 1; }

cmake -S . -B "$host" -DSREDNIA_WERROR=ON -DSREDNIA_DOS_BUILD_DIR="$PWD/$dos"
cmake --build "$host" -j 4 --target dos_test dos_cpu_test dos_arithmetic_test dos_handles_test
ctest --test-dir "$host" --output-on-failure -j 4 -R '^(dos|dos_cpu|dos_float|dos_handles)\.'

bench/dos/run.sh 3

# The size the docs give, copied by tests/update_figures.sh from this suite's log: this run's.
echo "SREDNIA.COM: $size bytes" >"$dos/size.txt"
tests/update_figures.sh --check 70-dos "$dos/size.txt"
