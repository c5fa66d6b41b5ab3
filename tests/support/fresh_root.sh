# Fresh Debian 12 machines for tests/fresh_machine.sh and tests/fresh_chapters.sh, which source
# this: each a root made with debootstrap (--variant=minbase of bookworm, only git added), with
# /proc, /sys, /dev and /dev/pts mounted, the release's updates and security updates in its apt
# sources as on any installed Debian 12, this machine's name servers and the certificate
# authorities it trusts besides Debian's (a proxy's, through which the npm registry is reached),
# and the committed branch as a bundle to clone. The packages apt downloads are kept in WORK for
# the next root (apt checks each against its sources), so that each root need not fetch them again.
#
#   fresh_begin WORK      as root, WORK outside the source tree: the pristine root, made once
#   fresh_root NAME       WORK/NAME, a copy of the pristine root, mounted; the one fresh_enter uses
#   fresh_add_student     sudo installed, and a user "student" who may use it without a password
#   fresh_enter USER CMD  CMD run by bash as USER (root or student), from USER's home, with the
#                         environment of a login; in a mount and PID namespace of its own whose
#                         root is the machine's (pivot_root, not chroot: to the kernel the process
#                         is not in a chroot, so a sandbox may make namespaces there as on a real
#                         machine), so that nothing CMD starts outlives it
#                         (within fresh_limit seconds, when that is set)
#   fresh_drop            the root unmounted (also at exit)
#   fresh_remove          the root unmounted and removed
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
branch=$(git -C "$source_dir" rev-parse --abbrev-ref HEAD)
commit=$(git -C "$source_dir" rev-parse --short HEAD)

fresh_begin() {
  work=$1
  [ "$(id -u)" -eq 0 ] || { echo "run this as root (debootstrap, mount)" >&2; exit 1; }
  case "$work/" in "$source_dir"/*) echo "$work is inside the source tree" >&2; exit 1 ;; esac
  # The Debian mirror this machine's apt already uses.
  local lists
  lists=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null || true; })
  mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/*$/\1/p; s/^deb \(http[^ ]*\/debian\)\/* bookworm .*/\1/p' <<<"$lists" |
    head -n 1)
  [ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources.list*" >&2; exit 1; }
  security=$(sed -n 's/^URIs: *\([^ ]*\/debian-security\)\/*$/\1/p; s/^deb \(http[^ ]*\/debian-security\)\/* bookworm-security .*/\1/p' <<<"$lists" |
    head -n 1)
  security=${security:-$mirror-security}
  mkdir -p "$work/apt-archives/partial"
  pristine=$work/debootstrap
  if [ ! -x "$pristine/bin/bash" ]; then
    debootstrap --variant=minbase --include=git,ca-certificates bookworm "$pristine" "$mirror"
  fi
  git -C "$source_dir" bundle create "$work/srednia.bundle" HEAD "$branch" 2>/dev/null
  root=
  mounted=()
  trap fresh_drop EXIT
}

fresh_root() {
  fresh_drop
  root=$work/$1
  fresh_remove
  cp -a "$pristine" "$root"
  # The suites a Debian 12 that was installed reads, not debootstrap's one: the release, its
  # updates, and its security updates (through which Debian keeps chromium current).
  cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
  mount --bind "$work/apt-archives" "$root/var/cache/apt/archives" &&
    mounted+=("$root/var/cache/apt/archives")
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    fresh_enter root 'update-ca-certificates >/dev/null 2>&1'
  fi
  echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts" # for sudo
  cp "$work/srednia.bundle" "$root/tmp/srednia.bundle"
}

fresh_add_student() {
  fresh_enter root 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q sudo' >/dev/null
  fresh_enter root 'useradd --create-home --shell /bin/bash student'
  echo 'student ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/student"
}

fresh_enter() {
  local user=$1 command=$2 home=/root path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  local limit=()
  [ -z "${fresh_limit:-}" ] || limit=(timeout -k 10 "$fresh_limit")
  # Debian's /etc/profile gives a user no sbin directories.
  [ "$user" = root ] || { home=/home/$user && path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games; }
  # The namespace's first process only waits: the command is not its init, to which signals
  # with their default action would not be delivered.
  "${limit[@]}" unshare --mount --pid --fork --kill-child --propagation private /bin/sh -c '
    root=$1 user=$2 home=$3 path=$4 command=$5
    mount --rbind "$root" "$root" && mount -t proc proc "$root/proc" && cd "$root" &&
      pivot_root . . && umount -l . || exit 125
    # (An asynchronous command reads /dev/null unless its input is given it.)
    exec 3<&0
    chroot --userspec="$user:$user" . env -i HOME="$home" USER="$user" LOGNAME="$user" \
      SHELL=/bin/bash PATH="$path" TERM=xterm /bin/bash -c "cd && $command" <&3 3<&- &
    exec 3<&-
    wait $!' sh "$root" "$user" "$home" "$path" "$command"
}

fresh_drop() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" || true; done
  mounted=()
}

fresh_remove() {
  fresh_drop
  # Nothing may be mounted in it, or removing it would remove what is mounted there (this
  # machine's /dev among them).
  if grep -qF " $root/" /proc/self/mounts || grep -qF " $root " /proc/self/mounts; then
    echo "$root: still mounted there:" >&2
    grep -F " $root" /proc/self/mounts >&2
    exit 1
  fi
  rm -rf "$root"
}
