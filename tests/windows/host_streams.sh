#!/usr/bin/env bash
# The Windows program under Wine, started from this (host) side as a checker on Linux starts it:
# standard input a host pipe, a host file, /dev/null or closed, standard output a host pipe or
# file. Each run must end once its input has ended and write exactly the dialogue, CR LF and all;
# while its input is held open without data it waits, and a wait costs no processor time; and an
# output lost only at the end still makes the exit status 1.
#
#   host_streams.sh WINE SREDNIA_EXE DIALOGUE_TEXT_SH
#
# Every run has a deadline; one that outlives it is ended and fails.
set -u
wine=$1
exe=$2
. "$3"  # the dialogue's text: header, grade_prompts, dialogue
dialogue_line_end='\r\n'
limit=60 # seconds a whole run may take

work=$(mktemp -d)
waiting_pid=
cleanup() {
  if [ -n "$waiting_pid" ]; then kill "$waiting_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# feed TEXT: writes to the held input, in a subshell of its own, so that a program already gone
# ends only that subshell (by SIGPIPE), and the failure is told here.
feed() {
  (printf '%s' "$1" >&3) 2>/dev/null
}

printf '3\n5\n4\n4\nq' >"$work/three.in"
dialogue 3 4.333333 >"$work/three.out"
# 32767 grades, one 1 and the rest 0: a mean the floating format writes in scientific notation.
{
  printf '32767\n1\n'
  printf '0\n%.0s' $(seq 2 32767)
} >"$work/many.in"
dialogue 32767 3.051851e-05 >"$work/many.out"
dialogue 0 nan >"$work/none.out"

# --- Whole runs ---

# run NAME INPUT OUTPUT INPUT_FILE EXPECTED: INPUT is pipe, file, null or closed; OUTPUT is pipe
# or file.
run() {
  local name=$1 input=$2 output=$3 in=$4 expected=$5 out="$work/$1.got" status
  # The cats make the pipes the program reads from and writes to.
  # shellcheck disable=SC2002
  case "$input/$output" in
    pipe/pipe)
      cat "$in" | timeout "$limit" "$wine" "$exe" | cat >"$out"
      status=${PIPESTATUS[1]}
      ;;
    pipe/file)
      cat "$in" | timeout "$limit" "$wine" "$exe" >"$out"
      status=${PIPESTATUS[1]}
      ;;
    file/pipe)
      timeout "$limit" "$wine" "$exe" <"$in" | cat >"$out"
      status=${PIPESTATUS[0]}
      ;;
    null/pipe)
      timeout "$limit" "$wine" "$exe" </dev/null | cat >"$out"
      status=${PIPESTATUS[0]}
      ;;
    closed/pipe)
      timeout "$limit" "$wine" "$exe" <&- | cat >"$out"
      status=${PIPESTATUS[0]}
      ;;
    *)
      fail "$name: no such case $input/$output"
      return
      ;;
  esac
  if [ "$status" -eq 124 ]; then
    fail "$name: still running after ${limit}s (hung), ended"
  elif [ "$status" -ne 0 ]; then
    fail "$name: exited with status $status"
  fi
  if ! cmp -s "$expected" "$out"; then
    fail "$name: the output is not the dialogue ($(wc -c <"$out") bytes, $(wc -c <"$expected")" \
      "expected): $(cmp "$expected" "$out" 2>&1 | head -n 1)"
    tail -c 200 "$out" | od -c | tail -n 5
  fi
  echo "ran $name"
}

run ThreeGradesFromAPipe pipe pipe "$work/three.in" "$work/three.out"
run ThreeGradesFromAFile file pipe "$work/three.in" "$work/three.out"
run ThreeGradesToAFile pipe file "$work/three.in" "$work/three.out"
run ManyGradesFromAPipe pipe pipe "$work/many.in" "$work/many.out"
run ManyGradesFromAFile file pipe "$work/many.in" "$work/many.out"
run InputFromDevNull null pipe /dev/null "$work/none.out"
run InputClosed closed pipe /dev/null "$work/none.out"

# --- Waiting on an open pipe ---

# The processor time a process has used so far, in clock ticks.
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat") || return 1
  read -r -a fields <<<"${stat##*) }" # from the state on: utime and stime are the 12th and 13th
  echo $((fields[11] + fields[12]))
}

hold=3 # seconds each wait is watched
ticks=$(getconf CLK_TCK)
most=$((hold * ticks / 10)) # a tenth of the wait

# wait_for_output TEXT_FILE [whole]: until the output so far begins with the text, or is the
# text and no more (the deadline: false).
wait_for_output() {
  local size got deadline=$((SECONDS + limit))
  size=$(wc -c <"$1")
  while [ "$SECONDS" -lt "$deadline" ]; do
    got=$(wc -c <"$work/held.got")
    if { [ "$got" -eq "$size" ] || { [ "$#" -eq 1 ] && [ "$got" -gt "$size" ]; }; } &&
      cmp -s -n "$size" "$1" "$work/held.got"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# watch_wait WHERE: the program waits a while on its open input without using the processor.
watch_wait() {
  local before after
  before=$(cpu_ticks "$waiting_pid") || {
    fail "Held: the program ended while it waited $1"
    return
  }
  sleep "$hold"
  after=$(cpu_ticks "$waiting_pid") || {
    fail "Held: the program ended while it waited $1"
    return
  }
  if [ $((after - before)) -gt "$most" ]; then
    fail "Held: waiting $1 for ${hold}s took $((after - before)) clock ticks of processor time" \
      "(more than $most, a tenth)"
  fi
}

# ended_within NAME SECONDS: waits for the held run to end, ending it if it outlives SECONDS;
# sets status to its exit status.
ended_within() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$waiting_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if kill -0 "$waiting_pid" 2>/dev/null; then
    fail "$1: still running after $2s (hung), ended"
    kill "$waiting_pid"
  fi
  wait "$waiting_pid"
  status=$?
  waiting_pid=
}

mkfifo "$work/held.in"
"$wine" "$exe" <"$work/held.in" > >(exec cat >"$work/held.got") &
waiting_pid=$!
exec 3>"$work/held.in"

header >"$work/held.header"
if wait_for_output "$work/held.header"; then
  watch_wait "for the count"
  feed $'3\n5\n4\n4\n'
  { header && grade_prompts 3; } >"$work/held.prompts"
  if wait_for_output "$work/held.prompts"; then
    sleep 0.5 # the last grade is read, and the key awaited
    watch_wait "for the key"
  else
    fail "Held: no prompt for every grade"
  fi
else
  fail "Held: no title and count prompt"
fi

# The input ends: the key wait meets the end, and the program ends.
exec 3>&-
ended_within Held 10
[ "$status" -eq 0 ] || fail "Held: exited with status $status"
dialogue 3 4.333333 >"$work/held.out"
wait_for_output "$work/held.out" whole ||
  fail "Held: the output is not the dialogue: $(od -c "$work/held.got" | tail -n 3)"
echo "ran Held"

# --- Output lost at the very end ---

# The reader of the output goes away once it has the prompts, and the key comes after that: only
# the last write, the mean at the end, is lost, and the exit status must say so.
mkfifo "$work/lost.in" "$work/lost.out"
{ header && grade_prompts 1; } >"$work/lost.prompts"
head -c "$(wc -c <"$work/lost.prompts")" "$work/lost.out" >"$work/lost.got" &
reader_pid=$!
"$wine" "$exe" <"$work/lost.in" >"$work/lost.out" 2>"$work/lost.err" &
waiting_pid=$!
exec 3>"$work/lost.in"
feed $'1\n5\n'
wait "$reader_pid" # the prompts are read, and the reader is gone
if cmp -s "$work/lost.prompts" "$work/lost.got"; then
  feed k
  exec 3>&-
  ended_within Lost "$limit"
  [ "$status" -eq 1 ] || fail "Lost: exited with status $status, not 1, though the mean was lost"
else
  # Said in full: what came, and how the program ended (a key written to its input now would only
  # meet a closed pipe).
  exec 3>&-
  if kill -0 "$waiting_pid" 2>/dev/null; then ended="still running"; else
    wait "$waiting_pid"
    ended="ended with status $?"
    waiting_pid=
  fi
  fail "Lost: the prompts did not come; $(wc -c <"$work/lost.got") bytes of" \
    "$(wc -c <"$work/lost.prompts") came, and the program had $ended:" \
    "$(od -c "$work/lost.got" | tail -n 4); its standard error: $(tail -n 5 "$work/lost.err")"
fi
echo "ran Lost"

[ "$failures" -eq 0 ]
