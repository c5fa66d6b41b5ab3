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
# namespace takes root (unshare(1) needs CAP_SYS_ADMIN): anyone else, and root where the system
# refuses it, gets the command run as it stands, with a line saying that what it leaves was not
# checked.
set -uo pipefail

# Lists in `left` the processes of the namespace that still run, but this shell, from /proc,
# which the namespace has of its own.
still_running() {
  left=()
  local dir pid stat state arguments
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" = $$ ] && continue
    read -r stat <"$dir/stat" 2>/dev/null || continue
    state=${stat##*) }
    [ "${state%% *}" = Z ] && continue
    mapfile -d '' -t arguments <"$dir/cmdline" 2>/dev/null
    left+=("$pid ${arguments[*]}")
  done
}

if [ "${1:-}" = --inside ]; then
  shift
  # The check sees a process that runs, or it could pass on anything.
  sleep 60 &
  planted=$!
  still_running
  kill "$planted"
  wait "$planted" 2>/dev/null
  if [ ${#left[@]} -ne 1 ] || [ "${left[0]%% *}" != "$planted" ]; then
    echo "leaves_nothing: a process left running in the namespace, $planted, was not seen" \
         "alone: ${left[*]}" >&2
    exit 1
  fi
  "$@"
  status=$?
  # One that is ending gets a moment to go.
  for ((tries = 0; tries < 20; ++tries)); do
    still_running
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

if [ "$(id -u)" -ne 0 ]; then
  echo "leaves_nothing: not root, so no PID namespace of its own for '$*': the processes it" \
       "leaves are not checked" >&2
  exec "$@"
fi
if ! unshare --pid --fork --mount-proc true; then
  echo "leaves_nothing: unshare cannot make a PID namespace here (a container without" \
       "CAP_SYS_ADMIN?): the processes that '$*' leaves are not checked" >&2
  exec "$@"
fi
exec unshare --pid --fork --mount-proc bash "$0" --inside "$@"
