#!/bin/sh
# The manual page renders without a single warning: groff with every warning on.
#   manual_test.sh PAGE
set -eu
warnings=$(groff -man -ww -z "$1" 2>&1) || {
  printf '%s\n' "$warnings"
  exit 1
}
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
