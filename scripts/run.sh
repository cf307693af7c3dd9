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
if [ -f "$course" ]; then
  exec "$here/build/bin/corvane" "$course" "$@"
fi
exec "$here/build/bin/corvane" "$@"
