#!/bin/sh
# lintian on the Debian package that package_test.sh made: any error or warning fails; the
# informational and pedantic findings are shown too. Skipped (status 77) without lintian.
#   lintian_test.sh PACKAGE_DIR
set -eu
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian is not installed: the package is not checked"
  exit 77
fi
set -- "$1"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "no single .deb to check:" "$@"
  exit 1
fi
lintian --fail-on error,warning --display-info --pedantic "$1"
