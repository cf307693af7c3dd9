#!/usr/bin/env bash
# The test demo as a person meets it: the player runs under Xvfb on build/sample/test-demo.vcc,
# xdotool clicks "Start the test", the login (one required field) is answered with "Smith", and
# the player's screenshot afterwards shows the test book's first page.
#   scripts/demo-test.sh [build folder] [out.png]
# CORVANE_DEMO_CLICK="X Y" overrides where the button is clicked (pixels in the main window).
set -euo pipefail
build=${1:-build}
out=${2:-$build/demo/test-demo.png}
mkdir -p "$(dirname "$out")"
read -r clickX clickY <<<"${CORVANE_DEMO_CLICK:-120 136}"

display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
player=
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

rm -f "$out"
QT_QPA_PLATFORM=xcb CORVANE_AUTO_ANSWER=text=Smith CORVANE_SCREENSHOT="$out" CORVANE_SCREENSHOT_MS=6000 \
  "$build/bin/corvane" "$build/sample/test-demo.vcc" 2>"$out.log" &
player=$!
window=$(xdotool search --sync --onlyvisible --pid "$player" | head -n 1)
sleep 2.5  # the first page shows
xdotool mousemove --window "$window" "$clickX" "$clickY" click 1
wait "$player"
player=
grep -q "dialog: Login -> text=Smith" "$out.log" || { echo "demo-test: the login was not answered" >&2; exit 1; }
[ -s "$out" ] || { echo "demo-test: no screenshot" >&2; exit 1; }
echo "demo-test: $out"
