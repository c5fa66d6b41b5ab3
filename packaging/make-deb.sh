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
# CMake has no place for CPPFLAGS: they go in front of CXXFLAGS, as Debian's own CMake builds
# do. Given on the command line, they hold also when the directory was configured before.
"$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
"$cmake" --build "$build" -j 4
rm -f "$build"/*.deb
(cd "$build" && "$cpack" -G DEB)
set -- "$build"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "cpack made no single .deb:" "$@" >&2
  exit 1
fi
echo "$1"
