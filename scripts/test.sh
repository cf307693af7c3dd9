#!/usr/bin/env bash
# Sets up, builds and runs every test, headless: first the normal build, then the build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
# The web engine: no sandbox as root (the program never turns it off itself), and no GPU offscreen.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
jobs=$(nproc)

echo "== build"
# Built as Release (-O3), as packagers build it, so that a warning only the optimiser raises
# fails here too; with line tables, for the watchdog's and the sanitizers' backtraces.
"$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g1" \
  "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG -g1"
echo "== tests"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"
# CTest runs each test alone, in a process of its own. Each test program runs once more whole, all
# its tests in one process, so that a test that passes only alone (an earlier test of its program
# left a setting, a file or a locale behind) fails here too.
echo "== test programs run whole"
python3 "$here/scripts/run-whole.py" "$here/build" "$jobs"

# The sanitizer pass covers the Qt-free libraries (label "core": storage, decoders, document
# formats, matching, mail, writers: everything that reads outside input) so that a cold build
# stays inside CI's time; CORVANE_SANITIZE_ALL=1 runs every test under the sanitizers. It is
# built by clang with the fuzz targets' coverage instrumentation, so that the same build then
# runs every fuzz target over its seeds and a short mutation run (CORVANE_FUZZ_SECONDS a target):
# a broken seed maker, or a crash on a seed, fails here.
if [ "${CORVANE_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== build with sanitizers"
  # The test programs' own files compile at -O0 here (the libraries under test keep -O1): with the
  # sanitizers, clang takes three times as long over an optimised test file. On two cores the
  # pass builds in about a quarter less time, and its tests, whose work is mostly in the
  # libraries, take about a twelfth longer.
  sanitize=(-DCORVANE_FUZZ=ON -DCORVANE_WERROR=ON -DCORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCORVANE_TEST_OPT=-O0)
  if [ "${CORVANE_SANITIZE_ALL:-0}" = 1 ]; then
    CC=clang CXX=clang++ "$here/scripts/build.sh" "$here/build-asan" "${sanitize[@]}"
    only=()
  else
    CC=clang CXX=clang++ CORVANE_BUILD_TARGETS=corvane_core_tests \
      "$here/scripts/build.sh" "$here/build-asan" "${sanitize[@]}"
    only=(-L core)
  fi
  echo "== tests with sanitizers"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs" "${only[@]}"
  echo "== fuzz targets"
  CORVANE_FUZZ_SEED=${CORVANE_FUZZ_SEED:-1} "$here/scripts/fuzz.sh" "${CORVANE_FUZZ_SECONDS:-3}" "$here/build-asan"
fi
