#!/bin/sh
# Builds the Debian package, checks what it holds and says of itself, and runs the program
# unpacked from it through a pipe.
#   package_test.sh CPACK BUILD_DIR SCRATCH_DIR
set -eu
cpack=$1 build=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
set -- "$scratch"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "cpack made no single .deb:" "$@"
  exit 1
fi
deb=$1

files=$(dpkg-deb -c "$deb" | grep -v '^d' | sed 's/.* //' | sort)
expected_files='./usr/bin/srednia
./usr/share/man/man1/srednia.1'
if [ "$files" != "$expected_files" ]; then
  printf 'the package holds:\n%s\nexpected:\n%s\n' "$files" "$expected_files"
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = srednia ]
[ "$(field Section)" = utils ]
[ -n "$(field Maintainer)" ]
[ -n "$(field Description)" ]
# The shared libraries the program is linked with, as dpkg-shlibdeps found them.
case "$(field Depends)" in
  *libc6*) ;;
  *) echo "Depends lacks libc6: $(field Depends)"; exit 1 ;;
esac

dpkg-deb -x "$deb" "$scratch/root"
printf '2 4 5\n' | setsid -w "$scratch/root/usr/bin/srednia" >"$scratch/out"
printf 'Vasha perv programma\nvisiliaet srednuu ocenku\nVvedite kolichestvo examenov:%s' \
  'Ocenka examena1:Ocenka examena2:Vasha srednia ocenka:4.5' >"$scratch/expected"
cmp "$scratch/expected" "$scratch/out"
