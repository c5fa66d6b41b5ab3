#!/usr/bin/env bash
# needs: cmake make g++ xvfb xterm x11-apps netpbm xdotool fonts-dejavu-core
# Makes docs/screenshot.png, the README's picture: the program as the default preset builds it,
# in an xterm of 80 by 24 on a virtual X display (Xvfb, no window manager), after 3, 5, 4 and 4
# were typed, each with Enter, while it waits for its key. Not part of the tests.
#
#   docs/screenshot.sh
#
# tests/install_needs.sh screenshot installs what it needs (xvfb xterm x11-apps netpbm xdotool
# fonts-dejavu-core, and the build's own); it builds build-release/srednia if it is not there. The
# keys are typed through the X server (xdotool), as a keyboard types them; the program's output is
# recorded by script(1) inside the xterm, so that the picture is taken only once the mean is on
# the screen, and the key that ends the run is typed after it.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in Xvfb xterm xwd xwdtopnm pnmtopng xdotool; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: tests/install_needs.sh screenshot installs it" >&2
    exit 1
  }
done
[ -x build-release/srednia ] ||
  { cmake --preset default && cmake --build --preset default -j; } >/dev/null

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -z "$xvfb" ] || wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

# script(1) records what the program writes into $work/typescript; -f writes it at once.
xterm -geometry 80x24+0+0 -fa 'DejaVu Sans Mono' -fs 12 -bg white -fg black -T srednia \
  -e script -qfc build-release/srednia "$work/typescript" &
term=$!
window=$(xdotool search --sync --pid "$term" | head -n 1)
xdotool windowfocus --sync "$window"

# waits_for TEXT: until the program has written TEXT, at most ten seconds.
waits_for() {
  for _ in $(seq 100); do
    tr -d '\r' <"$work/typescript" 2>/dev/null | grep -qF "$1" && return 0
    sleep 0.1
  done
  echo "the program did not show: $1" >&2
  exit 1
}
waits_for 'Vvedite kolichestvo examenov:'
# Each answer, then what the program writes after it.
answers=(3 5 4 4)
next=('Ocenka examena1:' 'Ocenka examena2:' 'Ocenka examena3:' 'Vasha srednia ocenka:4.333333')
for i in "${!answers[@]}"; do
  xdotool type --delay 50 "${answers[$i]}"
  xdotool key Return
  waits_for "${next[$i]}"
done
sleep 0.5 # the xterm's repaint
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >docs/screenshot.png
xdotool key q
wait "$term"
echo "docs/screenshot.png: $(stat -c %s docs/screenshot.png) bytes"
