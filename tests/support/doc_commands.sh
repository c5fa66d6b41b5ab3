#!/usr/bin/env bash
# The commands that README.md and docs/*.md tell a user to type: the lines of their indented code
# blocks (fenced blocks show output), a line ended by a backslash joined with the next, one a
# line:
#
#   FILE<TAB>LINE<TAB>COMMAND            a command to be run on Debian, in the order of the file
#   FILE<TAB>LINE<TAB>-<TAB>WHY          a block that is not: the comment
#                                        <!-- not on Debian: WHY --> stands on a line before it
#
#   tests/support/doc_commands.sh [FILE...]      (from the top of the source tree; default all)
set -euo pipefail
[ $# -gt 0 ] || set -- README.md docs/*.md
awk '
  function flush() { if (command != "") print FILENAME "\t" at "\t" command; command = "" }
  # Whether a line of text is a list item, or a line of one, which an indented line goes on.
  function in_list(line) { return line ~ /^ *([-*+]|[0-9]+[.)]) / || line ~ /^  +[^ ]/ }
  FNR == 1 { code = 0; fence = 0; blank = 1; last = ""; why = ""; command = "" }
  fence { if ($0 ~ /^ *```/) fence = 0; next }
  /^ *```/ { fence = 1; code = 0; why = ""; next }
  /^[[:space:]]*$/ { blank = 1; next }
  /^    / && (code || (blank && !in_list(last))) {
    if (!code && why != "") print FILENAME "\t" FNR "\t-\t" why
    code = 1; blank = 0
    if (why != "") next
    line = $0; sub(/^    /, "", line)
    if (command == "") at = FNR
    else line = " " line
    if (line ~ /\\$/) { command = command substr(line, 1, length(line) - 1); next }
    command = command line; flush(); next
  }
  {
    if (code) why = ""
    code = 0; blank = 0; last = $0
    if (match($0, /^<!-- not on Debian: .* -->$/)) why = substr($0, 21, length($0) - 24)
    else if ($0 !~ /^<!--/) why = ""
  }
' "$@"
