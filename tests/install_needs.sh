#!/usr/bin/env bash
# Installs, on Debian, the packages that are missing for building or testing srednia, with apt-get
# (through sudo when not run as root). Nothing is installed when nothing is missing.
#
#   tests/install_needs.sh          what every test suite needs (their "# needs:" lines)
#   tests/install_needs.sh build    what building and running the program needs, no more
#   tests/install_needs.sh 10-native 60-windows    what the named suites need
set -euo pipefail
cd "$(dirname "$0")/.."

build_needs=(cmake make g++)
if [ "$#" -eq 1 ] && [ "$1" = build ]; then
  packages=("${build_needs[@]}")
else
  scripts=()
  if [ "$#" -eq 0 ]; then
    scripts=(tests/suites/*.sh)
  else
    for s in "$@"; do scripts+=("tests/suites/$s.sh"); done
  fi
  read -r -a packages <<<"$(sed -n 's/^# needs://p' "${scripts[@]}" | tr ' ' '\n' | sort -u | tr '\n' ' ')"
fi

# The names that installed packages provide besides their own: a nodejs that brings its own npm
# provides npm (and conflicts with Debian's npm package), and npm is then no missing package.
provided=$(dpkg-query -W -f='${Status}\t${Provides}\n' 2>/dev/null |
             sed -n 's/^install ok installed\t//p' | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    grep -qxF "$p" <<<"$provided" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "to install ${missing[*]}: run this as root, or install sudo" >&2
    exit 1
  }
  as_root=(sudo)
fi
echo "installing ${missing[*]}"
# A machine just started may be updating itself, and another install may be under way: wait for
# the package database rather than fail on its lock.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get "${wait_for_lock[@]}" install -y --no-install-recommends "${missing[@]}"
