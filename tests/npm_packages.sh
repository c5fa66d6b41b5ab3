#!/usr/bin/env bash
# Installs the npm packages that a folder's package-lock.json pins into a build directory, with
# npm ci, anew whenever the lock file has changed since the last install (the registry must be
# reachable then), and says so when npm is missing. A suite's packages for the tests:
#
#   tests/npm_packages.sh web build-web/test-npm      build-web/test-npm/node_modules/...
#
# Debian's npm goes with Debian's nodejs; a nodejs that brings its own npm provides npm, and
# install_needs.sh then installs none.
set -euo pipefail
from=$1
into=$2
if ! command -v npm >/dev/null; then
  echo "npm is missing: it installs the packages of $from/package-lock.json. It comes with the" \
       "nodejs of nodejs.org and NodeSource; with Debian's own nodejs, install Debian's npm" >&2
  exit 1
fi
mkdir -p "$into"
if ! cmp -s "$from/package-lock.json" "$into/package-lock.json" || [ ! -d "$into/node_modules" ]; then
  cp "$from/package.json" "$from/package-lock.json" "$into/"
  (cd "$into" && npm ci --ignore-scripts --no-audit --no-fund)
fi
