#!/usr/bin/env bash
# needs: cmake make g++ clang clang-tidy cppcheck g++-mingw-w64-x86-64 lld-14 emscripten
# Static analysis of the program's sources: clang-tidy with the checks of .clang-tidy, and
# cppcheck, over every file of src/ that each build compiles, as it compiles it: the POSIX build
# (build-analysis/), the Windows cross-build with MinGW-w64 (build-analysis-windows/), the DOS
# build (build-analysis-dos/) and the web build with emscripten (build-analysis-web/), whose
# compile_commands.json configuring is enough to write; nothing is built. And the rule of the
# layout (ARCHITECTURE.md): outside a device's folder, no file of src/ includes a system header or
# a device's header, and no device includes another's. And the commands that README.md and
# docs/*.md give name what there is. Any finding fails the suite.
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

# The commands the docs give (tests/support/doc_commands.sh; tests/fresh_chapters.sh runs them on
# a fresh machine), each cut into its simple commands: every script they start is the tree's, every
# preset one of CMakePresets.json of its kind, every name given tests/install_needs.sh or
# tests/run_all.sh one they know; and the package tools, which need root, run through sudo (as
# tests/install_needs.sh runs them), so that a user with sudo can type the command as it stands.
echo "--- the docs' commands"
declare -A presets=()
while read -r kind name; do presets[$kind:$name]=1; done < <(
  cmake --list-presets=all | awk '/^Available [a-z]+ presets:/ { kind = $2 }
                                  match($0, /^  "[^"]+"/) { print kind, substr($0, 4, RLENGTH - 4) }')
docs_rule=0
while IFS=$'\t' read -r where sudo program args; do
  finding=
  read -r -a words <<<"$args"
  case $sudo$program in
    -apt-get | -apt | -aptitude | -debootstrap | -mount | -umount | -chroot)
      finding="$program needs root: sudo $program, or tests/install_needs.sh" ;;
    -dpkg)
      [[ ! " $args " =~ \ (-i|-r|-P|--install|--remove|--purge)\  ]] ||
        finding="dpkg $args needs root: sudo dpkg" ;;
    -tests/install_needs.sh | -tests/run_all.sh)
      for name in "${words[@]}"; do
        [ "$program" = tests/install_needs.sh ] || [ -f "tests/suites/$name.sh" ] ||
          finding="$program: no suite $name"
      done
      [ "$program" = tests/run_all.sh ] || tests/install_needs.sh --list "${words[@]}" >/dev/null 2>&1 ||
        finding="tests/install_needs.sh does not know ${words[*]}" ;;
  esac
  case $program in
    build*/* | ./*) ;;
    */*) [ ! -d "${program%%/*}" ] || [ -x "$program" ] || finding="$program: no such script in the tree" ;;
  esac
  if [ "$program" = cmake ] || [ "$program" = ctest ]; then
    kind=configure
    [[ " $args " != *" --build "* ]] || kind=build
    [ "$program" = cmake ] || kind=test
    for ((i = 0; i < ${#words[@]}; i++)); do
      [ "${words[i]}" = --preset ] || continue
      [ -n "${presets[$kind:${words[i + 1]:-}]:-}" ] || finding="no $kind preset ${words[i + 1]:-}"
    done
  fi
  [ -z "$finding" ] || { echo "$where: $finding" && docs_rule=1; }
done < <(tests/support/doc_commands.sh | awk -F'\t' '
  # Each simple command of a command, cut at &&, ||, ; and | outside quotes and ended by a
  # comment: "sudo" or "-", the program, its arguments (assignments before it dropped).
  $3 != "-" && $3 != "#" {
    text = $3; piece = ""; quote = ""
    for (i = 1; i <= length(text) + 1; i++) {
      c = substr(text, i, 1); two = substr(text, i, 2)
      if (quote == "" && c == "#" && (i == 1 || substr(text, i - 1, 1) == " ")) i = length(text) + 1
      if (quote == "" && (i > length(text) || two == "&&" || two == "||" || c == ";" || c == "|")) {
        n = split(piece, w, " "); first = 1; sudo = "-"
        while (first <= n && w[first] ~ /^[A-Za-z_][A-Za-z0-9_]*=/) first++
        if (w[first] == "sudo") { sudo = "sudo"; first++ }
        rest = ""
        for (k = first + 1; k <= n; k++) rest = rest (rest == "" ? "" : " ") w[k]
        if (first <= n) print $1 ":" $2 "\t" sudo "\t" w[first] "\t" rest
        piece = ""
        if (two == "&&" || two == "||") i++
        continue
      }
      if (quote == "" && (c == "\047" || c == "\"")) quote = c
      else if (c == quote) quote = ""
      piece = piece c
    }
  }')
[ $docs_rule -eq 0 ] || echo "a command in the docs that does not work as it stands" >&2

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

failed=$((header_rule | docs_rule))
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
