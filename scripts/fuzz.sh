#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with sanitizers) and runs each of them for a bounded time
# from a seed corpus: scripts/fuzz.sh [seconds per target, default 60] [build folder]
# The course builder makes the seeds: small course files of the sample course for the course
# target, and the sample's sub-files for the chunk-stream target. Corpora grow in
# <build>/fuzz-corpus/<target>; whatever a target finds is kept in <build>/fuzz-findings/<target>.
# Exits non-zero when any target finds something.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$here/build-fuzz}
case $seconds in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds] [build folder]" >&2; exit 2 ;; esac

CC=clang CXX=clang++ bash "$here/scripts/build.sh" "$build" -DCORVANE_FUZZ=ON -DCORVANE_BENCH=OFF

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
tool=$build/tools/coursebuilder/corvane-coursebuild
sample=$here/sample/sample.course
mkdir -p "$corpus/course_fuzz" "$corpus/chunk_fuzz"
# Small geometries keep the seeds small and make the chains long.
"$tool" --geometry 24,256,256 --dump-subfiles "$corpus/chunk_fuzz" "$sample" "$corpus/course_fuzz/sample-256.vcc"
"$tool" --geometry 16,2048,64 "$sample" "$corpus/course_fuzz/sample-64.vcc"

status=0
while IFS= read -r target; do
  name=$(basename "$target")
  mkdir -p "$corpus/$name" "$findings/$name"
  echo "== $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name/" "$corpus/$name"; then
    echo "== $name: found a problem, see $findings/$name" >&2
    status=1
  fi
done < <(find "$build" -type f -name '*_fuzz' -perm -u+x | sort)
exit $status
