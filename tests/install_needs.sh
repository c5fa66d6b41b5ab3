#!/usr/bin/env bash
# Installs, on Debian, the packages that are missing for building or testing srednia, with apt-get
# (through sudo when not run as root). Nothing is installed when nothing is missing.
#
#   tests/install_needs.sh            what every test suite needs (their "# needs:" lines)
#   tests/install_needs.sh NAME...    what the named ones need, together:
#     build                           building and running the program (the default preset)
#     dos                             the DOS build, DOSBox to run it, mtools for disk images
#     web                             the page's build, and python3 to serve it
#     10-native, 60-windows, ...      a test suite (tests/suites/NAME.sh)
#     bench, bench-dos, bench-page    a benchmark (bench/run.sh, bench/dos/run.sh, bench/page/run.sh)
#     fresh-machine, fresh-chapters   tests/fresh_machine.sh, tests/fresh_chapters.sh
#     screenshot                      docs/screenshot.sh
#   tests/install_needs.sh --list [NAME...]    the packages, installed or not; installs nothing
set -euo pipefail
cd "$(dirname "$0")/.."
list=0
[ "${1:-}" != --list ] || { list=1 && shift; }

declare -A builds=(
  [build]="cmake make g++"
  [dos]="cmake make clang lld-14 llvm-14 dosbox mtools"
  [web]="cmake make emscripten npm python3"
)
# script_of NAME: the script whose "# needs:" line names what NAME needs.
script_of() {
  case $1 in
    bench) echo bench/run.sh ;;
    bench-dos | bench-page) echo "bench/${1#bench-}/run.sh" ;;
    fresh-machine | fresh-chapters) echo "tests/${1//-/_}.sh" ;;
    screenshot) echo docs/screenshot.sh ;;
    *) echo "tests/suites/$1.sh" ;;
  esac
}
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for suite in tests/suites/*.sh; do names+=("$(basename "$suite" .sh)"); done
fi
wanted=()
for name in "${names[@]}"; do
  if [ -n "${builds[$name]:-}" ]; then
    read -r -a some <<<"${builds[$name]}"
  else
    script=$(script_of "$name")
    line=$(sed -n 's/^# needs://p' "$script" 2>/dev/null) || true
    [ -n "$line" ] || {
      echo "$name: no such suite, benchmark or build (known: ${!builds[*]}, $(basename -s .sh tests/suites/*.sh | paste -sd ' '), bench, bench-dos, bench-page, fresh-machine, fresh-chapters, screenshot)" >&2
      exit 2
    }
    read -r -a some <<<"$line"
  fi
  wanted+=("${some[@]}")
done
read -r -a packages <<<"$(printf '%s\n' "${wanted[@]}" | sort -u | tr '\n' ' ')"
[ $list -eq 0 ] || { echo "${packages[*]}" && exit 0; }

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
