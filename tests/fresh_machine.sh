#!/usr/bin/env bash
# needs: debootstrap
# The README's two commands tried on a fresh Debian 12, as a new user would run them: a root made
# with debootstrap (tests/support/fresh_root.sh: only git added, and sudo for a user), the
# committed branch cloned into it. tests/fresh_chapters.sh does the same for the chapters' commands.
# Not part of tests/run_all.sh: it needs root, debootstrap and the network, and it takes long
# (tests/install_needs.sh fresh-machine installs debootstrap).
#
#   tests/fresh_machine.sh [DIR]    work in DIR (default /var/tmp/srednia-fresh), which must lie
#                                   outside the source tree; the root is unmounted at the end
#
# First, as a user who may use sudo: the first command, with the dialogue's answers on standard
# input, its output checked, and the program once more at a pseudo-terminal. Then, as root: the
# second command (every suite). SREDNIA_FRESH_SUITES="10-native 15-build-types" runs only those
# suites in the second step, after installing what every suite needs.
#
# What it prints is kept in build-logs/fresh-machine.log of the source tree, which ends with the
# time the second command took, its install included, and the number of cores it had (nproc);
# the suites' own logs of that run are copied into build-logs/ beside it (tests/update_figures.sh
# copies figures from them). Run under taskset, the root has the cores taskset gives it.
set -euo pipefail
source "$(dirname "$0")/support/fresh_root.sh"
mkdir -p "$source_dir/build-logs"
exec > >(tee "$source_dir/build-logs/fresh-machine.log") 2>&1
fresh_begin "${1:-/var/tmp/srednia-fresh}"
fresh_root root
echo "commit $commit of $branch, on $(date -u +%Y-%m-%d)"
echo "this machine: $(nproc --all) cores, of which this run may use $(nproc)"

echo "=== a user with sudo, and the first command"
fresh_add_student
as_student() { fresh_enter student "$1"; }
as_student "git clone -q -b $branch /tmp/srednia.bundle srednia"
first='tests/install_needs.sh build && cmake --preset default && cmake --build --preset default -j && build-release/srednia'
grep -qF "    $first" "$source_dir/README.md" || { echo "the README's first command is not: $first" >&2; exit 1; }
start=$(date +%s)
out=$(printf '3\n5\n4\n4\nq' | as_student "cd srednia && $first")
first_seconds=$(($(date +%s) - start))
echo "$out" | grep '^installing' || { echo "FAILED: nothing installed" >&2; exit 1; }
echo "$out" | tail -n 4
expected=$'Vasha perv programma\nvisiliaet srednuu ocenku\nVvedite kolichestvo examenov:Ocenka examena1:Ocenka examena2:Ocenka examena3:Vasha srednia ocenka:4.333333'
[[ "$out" == *"$expected" ]] || { echo "FAILED: the first command's dialogue" >&2; exit 1; }
[ ! -e "$root/home/student/srednia/build-release/tests" ] || { echo "FAILED: tests configured" >&2; exit 1; }
echo "first command: installed, built, and the dialogue ran, in $first_seconds s"

# Once more at a terminal: the screen is cleared, the answers are typed, a key ends it.
typed=$( (sleep 1; for k in 3 5 4 4; do printf '%s\r' "$k"; sleep 0.3; done; printf q; sleep 1) |
  as_student "cd srednia && timeout 20 script -qec build-release/srednia /dev/null" | tr -d '\r')
[[ "$typed" == *"Vasha srednia ocenka:4.333333"* ]] || { echo "FAILED: at a terminal" >&2; exit 1; }
echo "first command's program at a terminal: the mean shown, a key ended it"

echo "=== root, and the second command"
fresh_enter root "git clone -q -b $branch /tmp/srednia.bundle srednia"
second='tests/install_needs.sh && tests/run_all.sh'
grep -qF "    $second" "$source_dir/README.md" || { echo "the README's second command is not: $second" >&2; exit 1; }
suites=${SREDNIA_FRESH_SUITES:-}
which='every suite'
[ -z "$suites" ] || { second="tests/install_needs.sh && tests/run_all.sh $suites" && which="suites $suites"; }
start=$(date +%s)
status=0
fresh_enter root "cd srednia && $second" || status=$?
seconds=$(($(date +%s) - start))
cp "$root"/root/srednia/build-logs/*.log "$source_dir/build-logs/" 2>/dev/null || true
verdict=passed
[ $status -eq 0 ] || verdict=FAILED
echo "the second command ($which): $verdict in $seconds s, install included, on $(fresh_enter root nproc) cores (nproc), commit $commit"
exit $status
