#!/usr/bin/env bash
# Copies the figures that the suites and the benchmarks print into the docs (README.md and
# docs/*.md), so that no figure there is typed by hand. Each stands between markers that name its
# source and what it is, one inside a line, or a block of output as a code block:
#
#   <!-- figure 80-web:srednia.wasm.gzip -->15,026<!-- /figure -->
#   <!-- figures bench-dos:output -->
#   ```
#   ...
#   ```
#   <!-- /figures -->
#
# The sources are the logs in build-logs/: each suite's (SUITE.log, which tests/run_all.sh writes),
# the benchmarks' (bench, bench-dos, bench-page: bench/run.sh, bench/dos/run.sh and
# bench/page/run.sh, written by --run below), and the fresh machine's (fresh-machine.log, which
# tests/fresh_machine.sh writes, with the suites' logs of its run, and fresh-chapters.log, which
# tests/fresh_chapters.sh writes). Only the log of a run that passed is read; a source with none
# leaves its figures as they stand, and says so. A marker whose source's log does not give it is
# an error. Nothing is written when no figure changed.
#
#   tests/update_figures.sh                   the figures from the logs there are
#   tests/update_figures.sh --run NAME...     first runs the suites (80-web, 70-dos, ...) or the
#                                             benchmarks (bench, bench-dos, bench-page) named,
#                                             each into its log; taskset before it pins them
#   tests/update_figures.sh --check NAME LOG  changes nothing: fails if a figure of NAME in the docs
#                                             differs from what LOG gives (a suite's own output,
#                                             while it runs, of those of its figures that each
#                                             run must repeat: sizes, not times)
#   tests/update_figures.sh --take NAME LOG   copies the figures of NAME that LOG gives (what the
#                                             suite wrote of them when its --check failed)
set -euo pipefail
cd "$(dirname "$0")/.."
logs=build-logs
docs=(README.md docs/*.md)

# 12345 as 12,345.
thousands() { sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|[^0-9]\)/\1,\2\3/; ta'; }

# figures_of SOURCE LOG: the figures that LOG gives, one a line, "KEY<TAB>VALUE"; a block's
# lines each as "KEY<TAB>LINE", in order.
figures_of() {
  local source=$1 log=$2
  case $source in
    80-web)
      # The table after its heading: a file's name, its bytes, and its bytes gzipped; and what
      # node takes doing nothing.
      awk '/^The site, and srednia-node.js: bytes, and bytes gzipped$/ { on = 1; next }
           on && /^  [^ ]+ +[0-9]+ +[0-9]+/ { print $1 ".bytes\t" $2; print $1 ".gzip\t" $3; next }
           { on = 0 }
           /^node alone, doing nothing: [0-9]+ MiB at its peak$/ { print "node.peak_mib\t" $5 }' "$log" |
        thousands ;;
    70-dos)
      # The size, and the ratio of the benchmark's rounds at the suite's end.
      sed -n 's/^SREDNIA\.COM: \([0-9]*\) bytes$/SREDNIA.COM.bytes\t\1/p
              s/^  ratio SREDNIA.COM \/ PLAIN.COM.*: \([0-9.]*x\)$/bench.ratio\t\1/p
              s/^=== the largest dialogue .*, \([0-9]*\) rounds$/bench.rounds\t\1/p' "$log" | thousands ;;
    90-portability)
      sed -n 'h; s/^zig \([^ ,]*\), installed .*/zig.version\t\1/p
              g; s/^zig .*, installed in .*, \([0-9]*\) MB$/zig.mb\t\1/p
              s/^\([a-z0-9_-]*\), built in [^:]*: [^,]*, \([0-9]*\) bytes: .*/\1.bytes\t\2/p' "$log" |
        thousands ;;
    30-verify)
      sed -n 's/^float text: \([0-9]*\) values checked (.*), \([0-9]*\) threads, \([0-9.]*\) s$/values\t\1\nthreads\t\2\nseconds\t\3/p
              s/^against the exact oracle (.*): \([0-9]*\) checked, .*/oracle.checked\t\1/p
              s/^against the library.s conversion (all of them): \([0-9]*\) checked, .*/library.checked\t\1/p' \
        "$log" | thousands ;;
    bench)
      # bench_runner's tables (the largest dialogue "large", the three-grade one "small"), the
      # system calls and peak memory, Google Benchmark's times, the paste's CPU times, and the
      # whole output.
      awk -F'\t' '
        /^largest dialogue/ { dialogue = "large" } /^three-grade dialogue/ { dialogue = "small" }
        /^=== system calls/ { dialogue = "" }
        /^  [a-z_]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9]+ +[0-9.]+x +[0-9.]+x$/ && dialogue != "" {
          split($0, f, " "); p = dialogue "." f[1] "."
          print p "wall_ms\t" f[2]; print p "min_ms\t" f[3]; print p "cpu_ms\t" f[4]
          print p "wall_ratio\t" f[6]; print p "cpu_ratio\t" f[7]
          print p "output_kib\t" int(f[5] / 1024 + 0.5)
        }
        /^inputs: [0-9]+ bytes / { split($0, f, " "); print "large.input_kib\t" int(f[2] / 1024 + 0.5) }
        /^  [a-z_]+ +(large|small) +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+$/ {
          split($0, f, " "); p = f[2] "." f[1] "."
          print p "calls\t" f[3]; print p "writes\t" f[4]; print p "reads\t" f[5]; print p "peak_kib\t" f[6]
        }
        /^[A-Za-z0-9_]+\/[a-z_]+ +[0-9.]+ [a-z]+ / {
          split($0, f, " "); sub("/", ".", f[1]); print "micro." f[1] "\t" f[2] " " f[3]
        }
        /^=== a paste at a prompt/ { paste = 1 }
        paste && /^  [0-9]+ +[0-9.]+ +[-+][0-9.]+$/ {
          split($0, f, " "); print "paste." f[1] ".cpu_s\t" f[2]; print "paste." f[1] ".beside\t" f[3]
        }
        /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T/ { print "date\t" substr($0, 1, 10) }
        /^CPUs allowed: / { split($0, f, "[:;] *"); print "cpus\t" f[2] }
        /^CPUs: [0-9]+$/ { split($0, f, " "); print "machine.cpus\t" f[2] }
        /^Threads per core: [0-9]+$/ { split($0, f, " "); print "machine.threads_per_core\t" f[4] }
        /^System: / {
          split($0, f, "; *")
          sub(/^System: /, "", f[1]); print "machine.system\t" f[1]
          n = split(f[2], w, " "); print "machine.compiler_version\t" w[n]
          sub(/^C library: glibc /, "", f[3]); print "machine.glibc\t" f[3]
        }
        /^=== / { machine = ($0 == "=== machine") }
        machine && !/^(===|CPUs|CPUs allowed|Threads per core|System):? / { print "machine.model\t" $0 }
        { print "output\t" $0 }' "$log" ;;
    bench-dos)
      awk '
        /^=== the largest dialogue .*, [0-9]+ rounds$/ { print "rounds\t" $(NF - 1) }
        /^  (SREDNIA|PLAIN|none) +[0-9]+ +([0-9]+|-)$/ { print $1 ".ms\t" $2; print $1 ".net_ms\t" $3 }
        /^  ratio SREDNIA.COM \/ PLAIN.COM/ { print "ratio\t" $NF }
        /^--- [A-Z]+\.COM$/ { program = $2 }
        /^ +[0-9.]+  TOTAL$/ { v = $1; sub(/\.0$/, "", v); print program ".per_grade\t" v }
        /^  [A-Z]+\.(COM|TXT) +[0-9]+ bytes$/ { print $1 ".bytes\t" (length($2) > 3 ? substr($2, 1, length($2) - 3) "," substr($2, length($2) - 2) : $2) }
        /^CPUs allowed: / { split($0, f, "[:;] *"); print "cpus\t" f[2] }
        /^DOSBox: version / { v = $3; sub(/,$/, "", v); print "dosbox\t" v }
        { print "output\t" $0 }' "$log" ;;
    bench-page)
      awk '
        /^Lighthouse / { on = 1 }
        /^  (Performance|Accessibility|Best Practices) +[0-9]+ / {
          name = tolower($1) ($2 ~ /^[A-Z]/ ? "_" tolower($2) : ""); print name "\t" ($2 ~ /^[0-9]/ ? $2 : $3)
        }
        /^From opening the page to the count prompt/ {
          match($0, /median [0-9]+ ms/); print "prompt_ms\t" substr($0, RSTART + 7, RLENGTH - 10)
          if (match($0, /before it, median [0-9,]+ bytes/)) print "prompt_bytes\t" substr($0, RSTART + 18, RLENGTH - 24)
          if (match($0, /take keys, median [0-9]+ ms/)) print "terminal_ms\t" substr($0, RSTART + 18, RLENGTH - 21)
        }
        /^A redirected run of a 1 MiB file/ {
          match($0, /shown, median [0-9]+ ms/); print "redirected_ms\t" substr($0, RSTART + 14, RLENGTH - 17)
        }
        on { print "output\t" $0 }' "$log" ;;
    fresh-machine)
      awk '
        /^commit [0-9a-f]+ of .*, on [0-9-]+$/ { print "date\t" $NF }
        /^this machine: [0-9]+ cores, / { print "host_cores\t" $3 }
        /^first command: .*, in [0-9]+ s$/ { print "first.seconds\t" $(NF - 1) }
        /^the second command \(every suite\): passed in [0-9]+ s/ {
          print "seconds\t" $8; print "minutes\t" int(($8 + 30) / 60)
          match($0, /on [0-9]+ cores/); print "cores\t" substr($0, RSTART + 3, RLENGTH - 9)
          print "commit\t" $NF
        }
        /^=== summary$/ { on = 1; next }
        on && /^(passed|FAILED) +[0-9a-z-]+ +[0-9]+s$/ { print "summary\t" $0; sub(/s$/, "", $3); print "suite." $2 ".seconds\t" $3 }
        !/^(passed|FAILED) / { on = 0 }' "$log" ;;
    fresh-chapters)
      awk '/^the commands: [0-9]+ passed, 0 FAILED, [0-9]+ left out, in [0-9]+ s, commit [0-9a-f]+$/ {
             print "passed\t" $3; print "left\t" $7; print "minutes\t" int(($11 + 30) / 60); print "commit\t" $NF
           }' "$log" ;;
    *) echo "no figures known of $source" >&2; return 1 ;;
  esac
}

# passed SOURCE LOG: whether LOG is of a whole run that passed.
passed() {
  case $1 in
    fresh-machine) grep -q '^the second command (every suite): passed in ' "$2" ;;
    fresh-chapters) grep -q '^the commands: [0-9]* passed, 0 FAILED, ' "$2" ;;
    *) tail -n 1 "$2" | grep -qE "^(suite|benchmark) $1: passed in " ;;
  esac
}

# The sources the docs' markers name.
sources() {
  grep -ohE '<!-- figures? [^: ]+:' "${docs[@]}" | sed 's/^<!-- figures\{0,1\} //; s/:$//' | sort -u
}

# write_figures DIR SOURCE LOG: each figure of SOURCE into DIR/SOURCE:KEY, a block's lines
# together.
write_figures() {
  local dir=$1 source=$2 log=$3 key value
  # The verdict that tests/run_all.sh or --run puts last is not the run's output.
  grep -vE '^(suite|benchmark) [^ ]+: (passed|FAILED) in [0-9]+ s$' "$log" >"$dir.log" || true
  figures_of "$source" "$dir.log" | while IFS=$'\t' read -r key value; do
    printf '%s\n' "$value" >>"$dir/$source:$key"
  done
}

# substitute DIR SOURCES FILE [partial]: FILE with the markers of SOURCES (a space-separated list)
# filled from DIR, on standard output; a marker of those sources that DIR lacks is an error, or,
# with "partial" (DIR holding what a suite wrote of some of its figures), left as it stands.
substitute() {
  awk -v dir="$1" -v sources=" $2 " -v partial="${4:-}" '
    function given(name,   line, found) { found = (getline line < (dir "/" name)) > 0; close(dir "/" name); return found }
    function known(name,   source) {
      source = name; sub(/:.*/, "", source)
      return index(sources, " " source " ") && (partial == "" || given(name))
    }
    function value(name,   file, line, text, n) {
      file = dir "/" name; text = ""; n = 0
      while ((getline line < file) > 0) { text = text (n++ ? "\n" : "") line }
      close(file)
      if (n == 0) { print FILENAME ":" FNR ": no figure " name " in its log" > "/dev/stderr"; missing = 1 }
      return text
    }
    block != "" {
      if ($0 == "<!-- /figures -->") { print "```"; print value(block); print "```"; print; block = "" }
      next
    }
    /^<!-- figures [^ ]+ -->$/ {
      print; name = $3
      if (known(name)) block = name
      next
    }
    {
      out = ""; rest = $0
      while (match(rest, /<!-- figure [^ ]+ -->[^<]*<!-- \/figure -->/)) {
        piece = substr(rest, RSTART, RLENGTH); name = piece; sub(/^<!-- figure /, "", name); sub(/ -->.*/, "", name)
        out = out substr(rest, 1, RSTART - 1)
        out = out (known(name) ? "<!-- figure " name " -->" value(name) "<!-- /figure -->" : piece)
        rest = substr(rest, RSTART + RLENGTH)
      }
      print out rest
    }
    END {
      if (block != "") { print FILENAME ": figures " block " not closed" > "/dev/stderr"; missing = 1 }
      exit missing
    }' "$3"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${1:-}" = --check ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --check NAME LOG" >&2; exit 2; }
  source=$2
  grep -qE "<!-- figures? $source:" "${docs[@]}" || { echo "no figure of $source in the docs" >&2; exit 1; }
  mkdir "$work/figures"
  write_figures "$work/figures" "$source" "$3"
  compgen -G "$work/figures/$source:*" >/dev/null || { echo "no figure of $source in $3" >&2; exit 1; }
  failed=0
  for doc in "${docs[@]}"; do
    substitute "$work/figures" "$source" "$doc" partial >"$work/doc" || failed=1
    if ! cmp -s "$doc" "$work/doc"; then
      echo "$doc: its figures of $source are not this run's:" >&2
      diff "$doc" "$work/doc" | sed -n 's/^[<>] /  /p' >&2 || true
      failed=1
    fi
  done
  [ $failed -eq 0 ] || { echo "to copy this run's: tests/update_figures.sh --take $source $3" >&2; exit 1; }
  echo "the docs' figures of $source are this run's"
  exit 0
fi

if [ "${1:-}" = --run ]; then
  shift
  mkdir -p "$logs"
  for name in "$@"; do
    case $name in
      bench | bench-dos | bench-page)
        script=bench/run.sh
        [ "$name" = bench ] || script=bench/${name#bench-}/run.sh
        start=$(date +%s)
        "$script" 2>&1 | tee "$logs/$name.log"
        echo "benchmark $name: passed in $(($(date +%s) - start)) s" >>"$logs/$name.log" ;;
      *) tests/run_all.sh "$name" ;;
    esac
  done
fi

mkdir "$work/figures"
usable=()
take=
if [ "${1:-}" = --take ]; then
  take=1
  [ $# -eq 3 ] || { echo "usage: $0 --take NAME LOG" >&2; exit 2; }
  write_figures "$work/figures" "$2" "$3"
  usable=("$2")
fi
for source in $([ "${1:-}" = --take ] || sources); do
  log=$logs/$source.log
  if [ ! -f "$log" ]; then
    echo "$source: no log ($log); its figures stay as they are"
  elif ! passed "$source" "$log"; then
    echo "$source: $log is not of a run that passed; its figures stay as they are"
  else
    write_figures "$work/figures" "$source" "$log"
    usable+=("$source")
  fi
done

changed=0
for doc in "${docs[@]}"; do
  substitute "$work/figures" "${usable[*]}" "$doc" ${take:+partial} >"$work/doc"
  if ! cmp -s "$doc" "$work/doc"; then
    diff "$doc" "$work/doc" | sed -n "s|^> |$doc: |p" || true
    cat "$work/doc" >"$doc"
    changed=1
  fi
done
[ $changed -eq 1 ] || echo "no figure changed"
