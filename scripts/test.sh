#!/usr/bin/env bash
# Sets up, builds and runs every test, headless: first the normal build, then the build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build"
"$here/scripts/build.sh" "$here/build"
echo "== tests"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"

if [ "${CORVANE_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== build with sanitizers"
  "$here/scripts/build.sh" "$here/build-asan" -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  echo "== tests with sanitizers"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs"
fi
