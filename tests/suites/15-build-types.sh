#!/usr/bin/env bash
# needs: cmake make g++ clang libgtest-dev tmux groff-base dpkg-dev file g++-mingw-w64-x86-64 googletest binutils util-linux
# The program and every test built the ways users and packagers build them, each with warnings as
# errors: GCC Release and Debug, clang Release, GCC with Debian's packaging flags (dpkg-buildflags,
# build type None), a user's own flags given on the command line with GCC and with clang (the
# sanitizers, -fsanitize=address,undefined, in a Debug build; -O3 -flto -D_FORTIFY_SOURCE=3
# -fno-exceptions, build type None), and the Windows cross-build at Release; then the whole native
# test suite run on each native build, since a test that passes only in the developers' build is
# no proof. The builds run side by side, sharing the cores; the Windows tests are the 60-windows
# suite's. The program as a user builds it alone (the default preset) is built too, and it and
# every build not sanitized must need the C library alone at run time. And the POSIX device with
# the wait of systems that lack ppoll (pselect; portable-wait), whose tests of the built program
# (pipes, pseudo-terminal, tmux) then run on it. Every test run is in a PID namespace of its own
# (tests/leaves_nothing.sh).
set -euo pipefail
plain=(gcc-release gcc-debug clang-release debian-flags gcc-lto-flags clang-lto-flags)
native=("${plain[@]}" gcc-sanitizer-flags clang-sanitizer-flags)
presets=(default "${native[@]}" portable-wait windows)
jobs=$((($(nproc) + ${#presets[@]} - 1) / ${#presets[@]}))

# Debian's flags as a package gets them, hardening included; CPPFLAGS go into the compile line
# with CXXFLAGS, as debhelper passes them (the preset takes them from the environment).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
debian_flags=(CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS)" CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
              LDFLAGS="$(dpkg-buildflags --get LDFLAGS)")
echo "Debian's flags: ${debian_flags[*]}"

mkdir -p build-types
pids=()
for p in "${presets[@]}"; do
  environment=()
  [ "$p" = debian-flags ] && environment=("${debian_flags[@]}")
  (
    start=$(date +%s)
    env "${environment[@]}" cmake --preset "$p" && cmake --build --preset "$p" -j "$jobs" &&
      echo "built in $(($(date +%s) - start)) s"
  ) >"build-types/$p.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!presets[@]}"; do
  p=${presets[$i]}
  if wait "${pids[$i]}"; then
    echo "built: $p, $(tail -n 1 "build-types/$p.log" | sed 's/^built //')"
  else
    failed=1
    echo "$p FAILED to build; the end of build-types/$p.log:"
    tail -n 60 "build-types/$p.log"
  fi
done
[ $failed -eq 0 ] || exit 1

# No C++ runtime at run time: the program's code throws no exception and asks no object's type,
# and is built without either, so that it needs the C library alone (CMakeLists.txt). A sanitized
# build needs the sanitizers' runtimes, and they the C++ runtime.
echo "--- the libraries each program needs at run time (readelf -d)"
programs=(build-release/srednia)
for p in "${plain[@]}"; do programs+=("build-types/$p/srednia"); done
for program in "${programs[@]}"; do
  needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
  echo "  $program: $needed"
  [ "$needed" = "libc.so.6 " ] || { echo "  $program needs more than the C library" >&2; failed=1; }
done

for p in "${native[@]}"; do
  echo "--- tests of $p"
  start=$(date +%s)
  tests/leaves_nothing.sh ctest --preset "$p" || failed=1
  echo "--- tests of $p: $(($(date +%s) - start)) s"
done

# Each build waits in the form it was configured for: what the program calls says which.
waits_with() {
  nm -D --undefined-only "build-types/$1/srednia" | grep -Eq "^ +U (__)?$2(_chk)?(@|$)"
}
# (Not in the sanitized builds: clang links AddressSanitizer's runtime into the program, and its
# own ppoll with it, which the program's call then goes to.)
echo "--- the wait: ppoll where the system has it, pselect in portable-wait"
for p in "${plain[@]}"; do
  waits_with "$p" ppoll || { echo "$p does not wait with ppoll" >&2; failed=1; }
done
if ! waits_with portable-wait pselect || waits_with portable-wait ppoll; then
  echo "portable-wait does not wait with pselect alone" >&2
  failed=1
fi
echo "--- tests of portable-wait"
tests/leaves_nothing.sh ctest --preset portable-wait || failed=1
exit $failed
