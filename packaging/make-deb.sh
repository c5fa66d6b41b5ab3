#!/bin/sh
# Makes the Debian package as Debian builds its packages: the program compiled and linked with the
# flags that dpkg-buildflags gives (Debian's hardening among them: _FORTIFY_SOURCE, the stack
# protector, read-only relocations bound at load time), CMAKE_BUILD_TYPE=None so that CMake adds
# no optimisation flags of its own, and no tests. Writes the .deb into the build directory and
# prints its path as the last line.
#   packaging/make-deb.sh [BUILD_DIR]        (default: build-deb)
# CMAKE and CPACK name other cmake and cpack programs than the ones on the PATH.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-deb}
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}

# Every hardening feature, as Debian packages ask for them (bindnow is not among the defaults).
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS
# The package is the same, byte for byte, wherever and whenever it is made. No path of this
# machine's is in the program's debug information, over which the linker's build ID is taken:
# dpkg's own map of the current folder leaves out a path with a blank in it, and a build folder
# elsewhere, so both folders are mapped here, quoted. Every time in the package is the last
# commit's, or in a source tarball the release date's (SOURCE_DATE_EPOCH).
mkdir -p "$build"
build_path=$(cd "$build" && pwd)
quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
prefix_maps="-ffile-prefix-map=$(quoted "$source")=. -ffile-prefix-map=$(quoted "$build_path")=build"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -e "$source/.git" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
  else
    release_date=$(sed -n 's/^set(SREDNIA_RELEASE_DATE \(.*\))$/\1/p' "$source/CMakeLists.txt")
    SOURCE_DATE_EPOCH=$(date -u -d "$release_date" +%s)
  fi
  export SOURCE_DATE_EPOCH
fi
# The preset "deb" takes the flags from the environment, as a Debian package build passes them
# (CPPFLAGS in front of CXXFLAGS, since CMake has no place of its own for them), each time it
# configures, so they hold also when the directory was configured before.
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $prefix_maps"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CPPFLAGS CXXFLAGS LDFLAGS
"$cmake" --preset deb -S "$source" -B "$build"
"$cmake" --build "$build" -j 4
rm -f "$build"/*.deb
# cpack reads the staged files by names converted to the locale's character set, so in the POSIX
# locale (a fresh machine's, or LC_ALL=C) a folder named with a letter beyond ASCII cannot be
# packed. There it runs in C.UTF-8; a locale of a character set of its own is kept.
if [ "$(locale charmap 2>/dev/null)" = ANSI_X3.4-1968 ]; then
  (cd "$build" && LC_ALL=C.UTF-8 "$cpack" -G DEB)
else
  (cd "$build" && "$cpack" -G DEB)
fi
set -- "$build"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "cpack made no single .deb:" "$@" >&2
  exit 1
fi
echo "$1"
