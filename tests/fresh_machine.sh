#!/usr/bin/env bash
# The README's two commands tried on a fresh Debian 12, as a new user would run them: a root made
# with debootstrap (only git added, and sudo for a user; /proc, /sys, /dev and /dev/pts mounted, and
# the release's updates and security updates in its apt sources, as on any machine), the committed
# branch cloned into it.
# Not part of tests/run_all.sh: it needs root, debootstrap and the network, and it takes long.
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
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/srednia-fresh}
[ "$(id -u)" -eq 0 ] || { echo "run this as root (chroot, mount)" >&2; exit 1; }
case "$work/" in "$source_dir"/*) echo "$work is inside the source tree" >&2; exit 1 ;; esac
mkdir -p "$source_dir/build-logs"
exec > >(tee "$source_dir/build-logs/fresh-machine.log") 2>&1

# The Debian mirror this machine's apt already uses.
mirror=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null || true; } |
  sed -n 's/^URIs: *\([^ ]*\/debian\)\/*$/\1/p; s/^deb \(http[^ ]*\/debian\)\/* bookworm .*/\1/p' |
  head -n 1)
[ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources.list*" >&2; exit 1; }
security=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null || true; } |
  sed -n 's/^URIs: *\([^ ]*\/debian-security\)\/*$/\1/p; s/^deb \(http[^ ]*\/debian-security\)\/* bookworm-security .*/\1/p' |
  head -n 1)
security=${security:-$mirror-security}

mkdir -p "$work"
pristine=$work/debootstrap
if [ ! -x "$pristine/bin/bash" ]; then
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$pristine" "$mirror"
fi
root=$work/root
rm -rf "$root"
cp -a "$pristine" "$root"
# The suites a Debian 12 that was installed reads, not debootstrap's one: the release, its
# updates, and its security updates (through which Debian keeps chromium current).
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF

mounted=()
cleanup() {
  # Whatever a test left running in the root (a terminal server, Wine's) goes first.
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill "${p#/proc/}" 2>/dev/null
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" || true; done
}
trap cleanup EXIT
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
# The network as this machine reaches it: its name servers, and the certificate authorities it
# trusts besides Debian's (a proxy's, through which the npm registry is reached).
cp /etc/resolv.conf "$root/etc/resolv.conf"
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin update-ca-certificates >/dev/null 2>&1
fi
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"  # for sudo

in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=xterm "$@"; }

# The branch as committed, handed over as a bundle and cloned inside.
branch=$(git -C "$source_dir" rev-parse --abbrev-ref HEAD)
commit=$(git -C "$source_dir" rev-parse --short HEAD)
echo "commit $commit of $branch, on $(date -u +%Y-%m-%d)"
git -C "$source_dir" bundle create "$root/tmp/srednia.bundle" HEAD "$branch"

echo "=== a user with sudo, and the first command"
in_root sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q sudo' >/dev/null
in_root useradd --create-home student
echo 'student ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/student"
as_student() {
  chroot --userspec=student:student "$root" \
    env -i HOME=/home/student PATH=/usr/bin:/bin TERM=xterm sh -c "cd && $1"
}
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
in_root git clone -q -b "$branch" /tmp/srednia.bundle /root/srednia
second='tests/install_needs.sh && tests/run_all.sh'
grep -qF "    $second" "$source_dir/README.md" || { echo "the README's second command is not: $second" >&2; exit 1; }
suites=${SREDNIA_FRESH_SUITES:-}
which='every suite'
[ -z "$suites" ] || { second="tests/install_needs.sh && tests/run_all.sh $suites" && which="suites $suites"; }
start=$(date +%s)
status=0
in_root sh -c "cd /root/srednia && $second" || status=$?
seconds=$(($(date +%s) - start))
cp "$root"/root/srednia/build-logs/*.log "$source_dir/build-logs/" 2>/dev/null || true
verdict=passed
[ $status -eq 0 ] || verdict=FAILED
echo "the second command ($which): $verdict in $seconds s, install included, on $(in_root nproc) cores (nproc), commit $commit"
exit $status
