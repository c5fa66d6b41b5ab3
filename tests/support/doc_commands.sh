#!/usr/bin/env bash
# The commands that README.md and docs/*.md tell a user to type: the lines of their indented code
# blocks (fenced blocks show output), a line ended by a backslash joined with the next, one a
# line:
#
#   FILE<TAB>LINE<TAB>COMMAND            a command to be tried on Debian, in the order of the file
#   FILE<TAB>LINE<TAB>-<TAB>WHY          a block that is not (for another system, or for a
#                                        machine's own hardware): the comment
#                                        <!-- not tried: WHY --> stands on a line before it
#   FILE<TAB>LINE<TAB>#<TAB>HEADING      a section's heading: what follows is another case
#
#   tests/support/doc_commands.sh [FILE...]      (from the top of the source tree; default all)
set -euo pipefail
[ $# -gt 0 ] || set -- README.md docs/*.md
awk '
  function flush() { if (command != "") print FILENAME "\t" at "\t" command; command = "" }
  FNR == 1 { code = 0; fence = 0; blank = 1; indent = 0; why = ""; command = "" }
  fence { if ($0 ~ /^ *```/) fence = 0; next }
  /^ *```/ { fence = 1; code = 0; why = ""; next }
  /^[[:space:]]*$/ { blank = 1; next }
  # A code block begins after a blank line, four columns in from the text it stands in: the
  # page, or the list item above it.
  {
    lead = match($0, /[^ ]/) - 1
    if (code && lead < block) code = 0
    if (!code && blank && lead >= indent + 4) { code = 1; block = indent + 4 }
  }
  code {
    if (block_start == 0 && why != "") print FILENAME "\t" FNR "\t-\t" why
    block_start = 1; blank = 0
    if (why != "") next
    line = substr($0, block + 1)
    if (command == "") at = FNR
    else line = " " line
    if (line ~ /\\$/) { command = command substr(line, 1, length(line) - 1); next }
    command = command line; flush(); next
  }
  {
    if (block_start) why = ""
    block_start = 0; blank = 0
    if ($0 ~ /^#+ /) print FILENAME "\t" FNR "\t#\t" $0
    # The text of a list item begins after its marker; its lines that follow go on it.
    if (match($0, /^ *([-*+]|[0-9]+[.)]) +/)) indent = RLENGTH
    else if (lead == 0) indent = 0
    if ($0 ~ /^ *<!-- not tried: .* -->$/) { why = $0; sub(/^ *<!-- not tried: /, "", why); sub(/ -->$/, "", why) }
    else if ($0 !~ /^ *<!--/) why = ""
  }
' "$@"
