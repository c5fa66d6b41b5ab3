#!/usr/bin/env bash
# The Debian package as a Debian system takes it, in a root of its own: the libraries its Depends
# names, as this machine has them installed (their files, and their entries in the package
# database), and nothing else; the package installed there by dpkg, the program run there
# (chroot) through a pipe, its manual page read by man, and the package removed again.
#
#   deb_root.sh PACKAGE.deb ROOT DIALOGUE_TEXT_SH
#
# As root (chroot, and dpkg's own checks of who installs, need it), or as the root of a user
# namespace (unshare --map-root-user), in which the files copied are the user's.
set -euo pipefail
deb=$1 root=$2
. "$3"  # the dialogue's text: dialogue

rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
# The folders that Debian 12 merges into /usr, as this machine has them.
for d in bin sbin lib lib64; do
  if [ -L "/$d" ]; then
    mkdir -p "$root/usr/$d"
    ln -s "$(readlink "/$d")" "$root/$d"
  fi
done

# The packages the .deb depends on, and theirs, by name (the first of alternatives).
names() { tr ',' '\n' | sed 's/|.*//; s/(.*//; s/:any//; s/ //g' | { grep . || true; }; }
declare -A taken=()
todo=($(dpkg-deb -f "$deb" Depends | names))
while [ ${#todo[@]} -gt 0 ]; do
  p=${todo[0]}
  todo=("${todo[@]:1}")
  [ -n "${taken[$p]:-}" ] && continue
  taken[$p]=1
  dpkg-query -s "$p" >>"$root/var/lib/dpkg/status"
  echo >>"$root/var/lib/dpkg/status"
  dpkg-query -L "$p" >"$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$p").list"
  while read -r f; do
    if [ -e "$f" ] && [ ! -d "$f" ]; then mkdir -p "$root${f%/*}" && cp -a --no-preserve=ownership "$f" "$root$f"; fi
  done < <(dpkg-query -L "$p")
  todo+=($(dpkg-query -W -f='${Pre-Depends},${Depends}\n' "$p" | names))
done
echo "the root: ${!taken[*]}, $(du -sh "$root" | cut -f 1)"

dpkg --root="$root" --install "$deb"
listed=$(dpkg --root="$root" -L srednia | sort)
for f in /usr/bin/srednia /usr/share/man/man1/srednia.1.gz /usr/share/doc/srednia/copyright; do
  grep -qxF "$f" <<<"$listed" || { echo "dpkg does not list $f as the package's"; exit 1; }
  [ -e "$root$f" ] || { echo "$f is not in the root"; exit 1; }
done

printf '3 5 4 4\n' | chroot "$root" /usr/bin/srednia >"$root/out"
dialogue 3 4.333333 >"$root/expected"
cmp "$root/expected" "$root/out" || { echo "the installed program wrote another dialogue"; exit 1; }

# man, with every warning of groff on: the page renders with none, and says what it is and under
# what licence.
page=$(MANWIDTH=80 man --warnings -P cat --manpath="$root/usr/share/man" srednia 2>"$root/man.err")
[ ! -s "$root/man.err" ] || { echo "man warns:"; cat "$root/man.err"; exit 1; }
grep -q '^ *srednia - work out the mean' <<<"$page" || { echo "the manual page has no NAME"; exit 1; }
grep -q 'MIT License' <<<"$page" || { echo "the manual page names no licence"; exit 1; }
grep -q 'License: Expat' "$root/usr/share/doc/srednia/copyright" ||
  { echo "the copyright file names no licence"; exit 1; }

dpkg --root="$root" --remove srednia 2>&1 | grep -v "not empty so not removed" || true
for f in /usr/bin/srednia /usr/share/man/man1/srednia.1.gz; do
  [ ! -e "$root$f" ] || { echo "$f is left after the package was removed"; exit 1; }
done
echo "installed, run, read and removed in $root"
