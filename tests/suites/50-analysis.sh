#!/usr/bin/env bash
# needs: cmake make g++ clang-tidy cppcheck
# Static analysis of the program's sources: clang-tidy with the checks of .clang-tidy, and
# cppcheck, over every file of src/ that the build compiles, as the build compiles it
# (build-analysis/compile_commands.json; configuring is enough, nothing is built). Any finding
# fails the suite.
set -euo pipefail
cmake -S . -B build-analysis -DBUILD_TESTING=OFF >/dev/null
commands=build-analysis/compile_commands.json
mapfile -t sources < <(sed -n 's|^ *"file": *"\(.*\)",*$|\1|p' "$commands" | grep "^$PWD/src/" | sort -u)
[ ${#sources[@]} -gt 0 ] || { echo "no file of src/ in $commands" >&2; exit 1; }

failed=0
echo "--- clang-tidy, ${#sources[@]} files"
# Each file in a process of its own; only the findings are shown, not the count of warnings
# that the system headers gave and the filter dropped.
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p build-analysis --quiet --warnings-as-errors='*' \
    2> >(grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2) || failed=1

echo "--- cppcheck"
cppcheck --project="$commands" --error-exitcode=1 --enable=warning,style,performance,portability \
  --inline-suppr --library=posix --std=c++20 --quiet || failed=1
[ $failed -eq 0 ] && echo "no findings"
exit $failed
