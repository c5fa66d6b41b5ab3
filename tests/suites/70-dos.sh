#!/usr/bin/env bash
# needs: cmake make g++ clang lld-14 llvm-14 libgtest-dev dosbox
# The DOS build (SREDNIA.COM and the programs its tests run inside DOS), checked for what DOSBox
# and a PC without a coprocessor can run, then its tests: the host-side ones in a native build
# made for them, which run DOSBox headless (no window, no sound) on drives of their own.
set -euo pipefail
dos=build-dos
host=build-dos-host
cmake --preset dos
cmake --build --preset dos -j 4

# No coprocessor instruction (every float operation is a call of the program's own arithmetic)
# and none that the 386 lacks (cmov, bswap and the like hang DOSBox or an old PC).
objdump=$(command -v llvm-objdump-14 || echo /usr/lib/llvm-14/bin/llvm-objdump)
found=$(find "$dos" -name '*.obj' -print0 |
  xargs -0 "$objdump" -d --no-show-raw-insn --triple=i386-unknown-none-code16 |
  awk -F'\t' '/^ *[0-9a-f]+: / { split($2, m, " "); print m[1] }' |
  grep -E '^(f[a-z0-9]+|cmov[a-z]+|bswap[a-z]*|cmpxchg[a-z0-9]*|xadd[a-z]*|rdtsc|cpuid)$' |
  sort -u || true)
if [ -n "$found" ]; then
  echo "instructions that DOSBox or a 386 without a coprocessor cannot run:" $found >&2
  exit 1
fi
size=$(stat -c %s "$dos/SREDNIA.COM")
echo "SREDNIA.COM: $size bytes"
[ "$size" -lt 32768 ] || { echo "SREDNIA.COM has grown past 32 KiB" >&2; exit 1; }

cmake -S . -B "$host" -DSREDNIA_WERROR=ON -DSREDNIA_DOS_BUILD_DIR="$PWD/$dos"
cmake --build "$host" -j 4 --target dos_test dos_arithmetic_test
ctest --test-dir "$host" --output-on-failure -j 4 -R '^(dos|dos_float)\.'
