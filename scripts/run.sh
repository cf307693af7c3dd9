#!/usr/bin/env bash
# Sets up, builds and starts the player on the sample tour (the plain sample course where the
# tour could not be made: it needs ffmpeg for its clip).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build"
# The web engine refuses to start as root with its sandbox on; the program never turns it off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
course="$here/build/sample/tour.vcc"
[ -f "$course" ] || course="$here/build/sample/sample.vcc"
# Without a desktop session there is no screen to play on: the player draws the course's first
# page into a picture instead, and says so.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  picture="$here/build/first-page.png"
  rm -f "$picture"
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu CORVANE_AUTO_ANSWER=default \
    CORVANE_SCREENSHOT="$picture" "$here/build/bin/corvane" "$course" 2>/dev/null || true
  echo "run: the player needs a desktop session (no display here: DISPLAY is not set), so it cannot be played." >&2
  echo "run: start it from a desktop: $here/build/bin/corvane $course" >&2
  if [ -s "$picture" ]; then
    echo "run: a picture of the course's first page is in $picture" >&2
    exit 0
  fi
  exit 1
fi
if [ -f "$course" ]; then
  exec "$here/build/bin/corvane" "$course" "$@"
fi
exec "$here/build/bin/corvane" "$@"
