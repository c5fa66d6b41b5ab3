#!/usr/bin/env bash
# Runs a command, a suite's tests, in a PID namespace of its own, where it and whatever it starts
# are all there is, and fails if anything it started still runs once it has ended: no test may
# leave a process behind (a tmux server, a watchdog, a program it did not wait for). Those still
# running are listed; the processes that have ended and wait to be reaped do not count. Leaving
# the namespace ends whatever was left, so that nothing stays on the machine either.
#
#   tests/leaves_nothing.sh ctest --preset dev
#
# The exit status is the command's, or 1 when it passed and left something. Making a PID
# namespace takes root (unshare(1) needs CAP_SYS_ADMIN): anyone else gets the command run as it
# stands, with a line saying that what it leaves was not checked.
set -uo pipefail

if [ "${1:-}" = --inside ]; then
  shift
  "$@"
  status=$?
  # The processes of the namespace but this shell, listed from /proc, which the namespace has of
  # its own. One that is ending gets a moment to go.
  left=()
  for ((tries = 0; tries < 20; ++tries)); do
    left=()
    for dir in /proc/[0-9]*; do
      pid=${dir#/proc/}
      [ "$pid" = $$ ] && continue
      read -r stat <"$dir/stat" 2>/dev/null || continue
      state=${stat##*) }
      [ "${state%% *}" = Z ] && continue
      mapfile -d '' -t arguments <"$dir/cmdline" 2>/dev/null
      left+=("$pid ${arguments[*]}")
    done
    [ ${#left[@]} -eq 0 ] && break
    sleep 0.1
  done
  if [ ${#left[@]} -gt 0 ]; then
    echo "leaves_nothing: still running once '$*' had ended:" >&2
    printf '  %s\n' "${left[@]}" >&2
    [ "$status" -eq 0 ] && status=1
  fi
  exit "$status"
fi

if [ "$(id -u)" -eq 0 ]; then
  exec unshare --pid --fork --mount-proc bash "$0" --inside "$@"
fi
echo "leaves_nothing: not root, so no PID namespace of its own for '$*': the processes it" \
     "leaves are not checked" >&2
exec "$@"
