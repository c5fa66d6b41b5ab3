#!/usr/bin/env bash
# needs: cmake make g++ clang clang-tidy cppcheck g++-mingw-w64-x86-64 lld-14 emscripten
# Static analysis of the program's sources: clang-tidy with the checks of .clang-tidy, and
# cppcheck, over every file of src/ that each build compiles, as it compiles it: the POSIX build
# (build-analysis/), the Windows cross-build with MinGW-w64 (build-analysis-windows/), the DOS
# build (build-analysis-dos/) and the web build with emscripten (build-analysis-web/), whose
# compile_commands.json configuring is enough to write; nothing is built. And the rule of the
# layout (ARCHITECTURE.md): outside a device's folder, no file of src/ includes a system header or
# a device's header, and no device includes another's. Any finding fails the suite.
set -euo pipefail

# The pure core (src/console/ and its folders streams/, keys/, line_editor/) and the dialogue (src/)
# include standard C++ headers and their own alone; the system's headers (<unistd.h>, <windows.h>,
# <sys/types.h>, any <....h>) and a device's headers ("console/posix/...") belong in the device
# folders under src/console/: the folders whose CMakeLists.txt defines console_device (posix/,
# windows/, dos/, web/). A device includes no other's; it includes the core's headers.
echo "--- system headers outside the device folders"
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
mapfile -t devices < <(grep -l '^add_library(console_device ' src/console/*/CMakeLists.txt |
                         xargs -n 1 dirname | sort)
[ ${#devices[@]} -ge 4 ] || { echo "fewer device folders than posix, windows, dos, web" >&2; exit 1; }
prune=()
for device in "${devices[@]}"; do prune+=(-path "$device" -prune -o); done
device_header="\"console/($(printf '%s\n' "${devices[@]}" | xargs -n 1 basename | paste -sd '|'))/"
offending=$(
  find src "${prune[@]}" -type f -print | sort |
    xargs grep -nE "$include(<[^>]*\.h>|<sys/|$device_header)" || true
  for device in "${devices[@]}"; do
    grep -rnE "$include$device_header" "$device" |
      grep -vE "\"console/$(basename "$device")/" || true
  done
)
header_rule=0
if [ -n "$offending" ]; then
  echo "$offending"
  echo "a system or device header outside its device's folder (see ARCHITECTURE.md)" >&2
  header_rule=1
fi
cmake --preset analysis >/dev/null
cmake --preset analysis-windows >/dev/null
cmake --preset analysis-dos >/dev/null
cmake --preset analysis-web >/dev/null

# The files of src/ in a build's compile commands.
sources_of() {
  sed -n 's|^ *"file": *"\(.*\)",*$|\1|p' "$1" | grep "^$PWD/src/" | sort -u
}

# clang-tidy BUILD_DIR [EXTRA_ARG...] on every file of src/ that BUILD_DIR compiles, each file in
# a process of its own; only the findings are shown, not the count of warnings that the system
# headers gave and the filter dropped.
tidy() {
  local build=$1
  shift
  local sources
  mapfile -t sources < <(sources_of "$build/compile_commands.json")
  [ ${#sources[@]} -gt 0 ] || { echo "no file of src/ in $build/compile_commands.json" >&2; return 1; }
  echo "--- clang-tidy, ${#sources[@]} files of $build"
  printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' "$@" \
      2> >(grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2)
}

# clang parses the Windows build for MinGW-w64's target, where it finds MinGW-w64's headers by
# itself; the C++ library's headers it is given, as the cross-compiler of the build has them.
windows=build-analysis-windows
compiler=$(sed -n 's|^ *"command": *"\([^ ]*\) .*|\1|p' "$windows/compile_commands.json" | head -n 1)
windows_args=(--extra-arg=--target=x86_64-w64-mingw32)
while read -r dir; do
  windows_args+=("--extra-arg=-isystem$dir")
done < <(echo | "$compiler" -std=c++20 -x c++ -E -v - 2>&1 |
           sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/p' |
           sed -n 's|^ *\(.*/include/c++.*\)$|\1|p')
[ ${#windows_args[@]} -gt 1 ] || { echo "no C++ headers of $compiler found" >&2; exit 1; }

# clang parses the web build for emscripten's target, with the sysroot, the macros and the
# include directories that em++ gives the clang it runs (emcc runs parts of itself under node,
# which finds its parser in /usr/share/nodejs).
web=build-analysis-web
web_args=()
read -ra web_clang < <(echo | NODE_PATH=/usr/share/nodejs em++ -std=c++20 -x c++ -E -v - 2>&1 |
                         grep -m 1 -E '^ *"[^"]*clang[^"]*" .*-target wasm32')
for ((i = 1; i < ${#web_clang[@]}; ++i)); do
  case ${web_clang[i]} in
    -target) web_args+=("--extra-arg=--target=${web_clang[i + 1]}") && i=$((i + 1)) ;;
    -Xclang) web_args+=(--extra-arg=-Xclang "--extra-arg=${web_clang[i + 1]}") && i=$((i + 1)) ;;
    -D* | --sysroot=*) web_args+=("--extra-arg=${web_clang[i]}") ;;
  esac
done
[ ${#web_args[@]} -gt 1 ] || { echo "no target and sysroot from em++ -v" >&2; exit 1; }

failed=$header_rule
tidy build-analysis || failed=1
tidy "$windows" "${windows_args[@]}" || failed=1
# The DOS build is compiled without thread-safe statics (their guards would need the C++
# runtime), and clang-tidy then checks every global of a header for a dynamic initialization that
# threads could race on. The one it finds, console.h's `cin` and `cout`, is a declaration: each is
# defined and initialized once, in the device's standard_streams.cpp, before main, and DOS has no
# threads.
tidy build-analysis-dos --checks=-bugprone-dynamic-static-initializers || failed=1
tidy "$web" "${web_args[@]}" || failed=1

cppcheck_options=(--error-exitcode=1 --enable=warning,style,performance,portability --inline-suppr
                  --std=c++20 --quiet)
echo "--- cppcheck, build-analysis"
cppcheck --project=build-analysis/compile_commands.json --library=posix "${cppcheck_options[@]}" ||
  failed=1
# The Windows build names its include directories in response files, which cppcheck does not
# read; the one directory is given again.
echo "--- cppcheck, $windows"
cppcheck --project="$windows/compile_commands.json" --library=windows --platform=win64 \
  -I "$PWD/src" "${cppcheck_options[@]}" || failed=1
# cppcheck does not read an asm statement's outputs: to it, a register read by the DOS device
# (the carry flag after a call of DOS, a value from the BIOS) keeps the value it had before, and
# the tests of it are always true or false.
echo "--- cppcheck, build-analysis-dos"
cppcheck --project=build-analysis-dos/compile_commands.json "${cppcheck_options[@]}" \
  --suppress='knownConditionTrueFalse:src/console/dos/*' \
  --suppress='duplicateExpressionTernary:src/console/dos/*' || failed=1
# The web build too; WebAssembly's int, long and pointer are 32 bits wide.
echo "--- cppcheck, $web"
cppcheck --project="$web/compile_commands.json" --platform=unix32 -I "$PWD/src" \
  "${cppcheck_options[@]}" || failed=1
[ $failed -eq 0 ] && echo "no findings"
exit $failed
