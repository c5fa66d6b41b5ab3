#!/bin/sh
# Installs the build under a scratch prefix: the program and its manual page land where
# command-line programs and manual pages go, and nothing else is installed. Then runs the
# installed program through a pipe and compares its output byte for byte.
#   install_test.sh CMAKE BUILD_DIR SCRATCH_DIR
set -eu
cmake=$1 build=$2 scratch=$3
rm -rf "$scratch"
"$cmake" --install "$build" --prefix "$scratch/prefix"

installed=$(cd "$scratch/prefix" && find . ! -type d | sort)
expected_files='./bin/srednia
./share/man/man1/srednia.1'
if [ "$installed" != "$expected_files" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected_files"
  exit 1
fi
test -x "$scratch/prefix/bin/srednia"
cmp "$build/srednia.1" "$scratch/prefix/share/man/man1/srednia.1"

# In a session of its own, with no terminal to clear.
printf '3 5 4 4\n' | setsid -w "$scratch/prefix/bin/srednia" >"$scratch/out"
printf 'Vasha perv programma\nvisiliaet srednuu ocenku\nVvedite kolichestvo examenov:%s%s' \
  'Ocenka examena1:Ocenka examena2:Ocenka examena3:' 'Vasha srednia ocenka:4.333333' \
  >"$scratch/expected"
cmp "$scratch/expected" "$scratch/out"
