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
# The preset "deb" takes the flags from the environment, as a Debian package build passes them
# (CPPFLAGS in front of CXXFLAGS, since CMake has no place of its own for them), each time it
# configures, so they hold also when the directory was configured before.
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CPPFLAGS CXXFLAGS LDFLAGS
"$cmake" --preset deb -S "$source" -B "$build"
"$cmake" --build "$build" -j 4
rm -f "$build"/*.deb
(cd "$build" && "$cpack" -G DEB)
set -- "$build"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "cpack made no single .deb:" "$@" >&2
  exit 1
fi
echo "$1"
