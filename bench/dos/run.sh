#!/usr/bin/env bash
# needs: cmake make clang lld-14 llvm-14 dosbox
# SREDNIA.COM beside PLAIN.COM, the dialogue written plainly for DOS, in DOSBox; not a test.
#
#   bench/dos/run.sh [ROUNDS]      (from anywhere; default 5 rounds)
#
# tests/install_needs.sh bench-dos installs what it needs. Builds the DOS preset with
# SREDNIA_BENCH=ON in build-dos/, then:
#   1. whole runs of the largest dialogue, a count of 32767 and 32767 grades, standard input and
#      output redirected to files (PROGRAM <IN.TXT >OUT.TXT), each run one DOSBox started
#      headless for it; every round runs SREDNIA.COM, PLAIN.COM and DOSBox with no program (its
#      own start and end), in an order that turns each round. It prints each one's median time,
#      the median time less DOSBox's own of the same round, and the ratio of those: SREDNIA.COM's
#      time over PLAIN.COM's (above 1.00x SREDNIA.COM is the slower). Both outputs must be the
#      same bytes.
#   2. where the instructions go: PROFILE.COM counts each program's instructions by address, in
#      a run of 1000 grades and one of 2000; the difference, by function (from the linker's
#      map), over the 1000 grades between them is what each function costs a grade.
#   3. the sizes of both programs, and of the largest dialogue's input.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
dos=build-dos

cmake --preset dos -DSREDNIA_BENCH=ON >/dev/null
cmake --build --preset dos -j 4 >/dev/null

drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
cp "$dos/SREDNIA.COM" "$dos/bench/dos/PLAIN.COM" "$dos/bench/dos/PROFILE.COM" "$drive/"
# The dialogue's input: a count, then one grade a line, CR LF.
grades() {
  echo "$1"
  for ((i = 0; i < $1; i++)); do echo $((2 + i * 7 % 4)); done
}
grades 32767 | sed 's/$/\r/' >"$drive/IN.TXT"
grades 1000 | sed 's/$/\r/' >"$drive/G1000.TXT"
grades 2000 | sed 's/$/\r/' >"$drive/G2000.TXT"

# dosbox LINE...: runs the lines as a batch in a DOSBox of its own, headless, and prints the
# milliseconds it took, start and end included.
dosbox_ms() {
  printf '@echo off\r\n' >"$drive/RUN.BAT"
  for line in "$@"; do printf '%s\r\n' "$line" >>"$drive/RUN.BAT"; done
  local start end
  start=$(date +%s%N)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 dosbox -noconsole \
    -conf tests/dos/dosbox.conf -c "mount c $drive" -c "c:" -c "call RUN.BAT" -c exit \
    >"$drive/dosbox.log" 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

echo "=== machine"
# (What the machine is only describes it: where lscpu cannot tell, as without /sys, it is left out.)
{ lscpu || true; } | sed -n 's/^Model name: *//p'
echo "CPUs allowed: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "DOSBox: $(dosbox -version 2>&1 | grep -m 1 -o 'version [^,]*'), tests/dos/dosbox.conf (cycles=max)"

echo "=== the largest dialogue (a count of 32767), $rounds rounds"
names=(SREDNIA PLAIN none)
declare -A times
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < 3; k++)); do
    name=${names[$(((r + k) % 3))]}
    case $name in
      none) ms=$(dosbox_ms) ;;
      *) ms=$(dosbox_ms "$name <IN.TXT >$name.OUT") ;;
    esac
    times[$name,$r]=$ms
  done
done
cmp -s "$drive/SREDNIA.OUT" "$drive/PLAIN.OUT" || {
  echo "SREDNIA.COM and PLAIN.COM wrote different bytes" >&2
  exit 1
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '  %-10s %12s %22s\n' program "median ms" "less DOSBox's own ms"
for name in "${names[@]}"; do
  all=$(for ((r = 0; r < rounds; r++)); do echo "${times[$name,$r]}"; done | median)
  net=$(for ((r = 0; r < rounds; r++)); do echo $((times[$name,$r] - times[none,$r])); done | median)
  printf '  %-10s %12s %22s\n' "$name" "$all" "$([ "$name" = none ] && echo - || echo "$net")"
done
ratio=$(for ((r = 0; r < rounds; r++)); do
  awk -v s=$((times[SREDNIA,$r] - times[none,$r])) -v p=$((times[PLAIN,$r] - times[none,$r])) \
    'BEGIN { printf "%.3f\n", s / p }'
done | median)
printf '  ratio SREDNIA.COM / PLAIN.COM, DOSBox'"'"'s own time left out (median of the rounds): %.2fx\n' \
  "$ratio"

echo "=== instructions per grade (PROFILE.COM, 2000 grades less 1000)"
dosbox_ms "PROFILE SREDNIA.COM S1000.BIN <G1000.TXT >S1000.OUT" \
  "PROFILE SREDNIA.COM S2000.BIN <G2000.TXT >S2000.OUT" \
  "PROFILE PLAIN.COM P1000.BIN <G1000.TXT >P1000.OUT" \
  "PROFILE PLAIN.COM P2000.BIN <G2000.TXT >P2000.OUT" >/dev/null
# counts FILE: one count a line, for the offsets from 100h on.
counts() { od -An -v -tu4 -w4 -j4 "$1"; }
# per_grade MAP FEW MANY: each function's instructions per grade, most first.
per_grade() {
  paste <(counts "$2") <(counts "$3") | awk -v map="$1" '
    function hex(s,   v, i) {
      v = 0
      for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    BEGIN {
      # The map'"'"'s symbol lines: address, size, name, the name from column 50 on.
      while ((getline line < map) > 0) {
        if (substr(line, 42, 8) != "        " || substr(line, 50, 1) == " ") continue
        split(line, f, " ")
        size = hex(f[3])
        if (size == 0) continue
        n++; start[n] = hex(f[1]); end[n] = start[n] + size
        name[n] = substr(line, 50, 60)
      }
    }
    { offset = NR - 1 + 256; d = $2 - $1; if (d == 0) next
      for (i = 1; i <= n; i++) if (offset >= start[i] && offset < end[i]) { cost[i] += d; break }
      if (i > n) other += d; total += d }
    END {
      for (i = 1; i <= n; i++) if (cost[i] != 0) printf "%10.1f  %s\n", cost[i] / 1000, name[i]
      if (other != 0) printf "%10.1f  %s\n", other / 1000, "(outside any function)"
      printf "%10.1f  %s\n", total / 1000, "TOTAL" > "/dev/stderr"
    }' 2>&1 | sort -rn
}
for program in SREDNIA PLAIN; do
  echo "--- $program.COM"
  map=$dos/$program.map
  [ "$program" = PLAIN ] && map=$dos/bench/dos/PLAIN.map
  per_grade "$map" "$drive/${program:0:1}1000.BIN" "$drive/${program:0:1}2000.BIN"
done

echo "=== sizes"
printf '  %-12s %6d bytes\n' SREDNIA.COM "$(stat -c %s "$dos/SREDNIA.COM")" \
  PLAIN.COM "$(stat -c %s "$dos/bench/dos/PLAIN.COM")" IN.TXT "$(stat -c %s "$drive/IN.TXT")"
