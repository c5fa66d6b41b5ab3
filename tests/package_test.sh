#!/bin/sh
# Makes the Debian package as packaging/make-deb.sh makes it (a build directory of its own, with
# Debian's build flags), checks what it holds and says of itself, and runs the program unpacked
# from it through a pipe. The package stays in SCRATCH_DIR/build for lintian_test.sh.
#   package_test.sh CMAKE CPACK SOURCE_DIR SCRATCH_DIR
set -eu
cmake=$1 cpack=$2 source=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
CMAKE=$cmake CPACK=$cpack sh "$source/packaging/make-deb.sh" "$scratch/build" >"$scratch/make-deb.log" 2>&1 || {
  cat "$scratch/make-deb.log"
  exit 1
}
deb=$(tail -n 1 "$scratch/make-deb.log")

files=$(dpkg-deb -c "$deb" | grep -v '^d' | sed 's/.* //' | sort)
expected_files='./usr/bin/srednia
./usr/share/doc/srednia/changelog.gz
./usr/share/doc/srednia/copyright
./usr/share/lintian/overrides/srednia
./usr/share/man/man1/srednia.1.gz'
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
doc=$scratch/root/usr/share/doc/srednia
# The manual page is the one the build made, and it, the changelog and the package all have
# the one version.
version=$(field Version)
zcat "$scratch/root/usr/share/man/man1/srednia.1.gz" | cmp - "$scratch/build/srednia.1"
th=$(zcat "$scratch/root/usr/share/man/man1/srednia.1.gz" | head -n 1)
case "$th" in
  ".TH SREDNIA 1 "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" \"srednia $version\" "*) ;;
  *) echo "the manual page's version is not the package's ($version): $th"; exit 1 ;;
esac
top=$(zcat "$doc/changelog.gz" | head -n 1)
[ "$top" = "srednia ($version) unstable; urgency=medium" ] || {
  echo "the changelog's newest entry is not the package's version ($version): $top"
  exit 1
}
head -n 1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'

# Built with Debian's hardening: relocations read-only and bound at load time, and the stack
# protector.
program=$scratch/root/usr/bin/srednia
readelf -lW "$program" | grep -q GNU_RELRO || { echo "no RELRO segment"; exit 1; }
readelf -dW "$program" | grep -q 'FLAGS_1.*NOW' || { echo "not bound now"; exit 1; }
readelf --dyn-syms -W "$program" | grep -q __stack_chk_fail || { echo "no stack protector"; exit 1; }
# Fortified functions: the program makes no call that they would check, so the binary cannot
# show them; every compile command must have asked for them.
commands=$scratch/build/compile_commands.json
compiled=$(grep -c '"command"' "$commands")
fortified=$(grep '"command"' "$commands" | grep -c -- '-D_FORTIFY_SOURCE=[1-9]' || true)
[ "$compiled" -gt 0 ] && [ "$fortified" -eq "$compiled" ] || {
  echo "$fortified of $compiled compile commands with _FORTIFY_SOURCE"
  exit 1
}

printf '2 4 5\n' | setsid -w "$program" >"$scratch/out"
printf 'Vasha perv programma\nvisiliaet srednuu ocenku\nVvedite kolichestvo examenov:%s' \
  'Ocenka examena1:Ocenka examena2:Vasha srednia ocenka:4.5' >"$scratch/expected"
cmp "$scratch/expected" "$scratch/out"
