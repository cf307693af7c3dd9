#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [folder] [extra cmake options...]
# (every target, or those named in CORVANE_BUILD_TARGETS)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}
shift || true
# ccache: paths below the source root are hashed relative to it, so another clone of the same
# sources (CI's fresh clone) reuses what an earlier build compiled; the build folder's own path
# and precompiled headers' time stamps do not count. A compiled header is hashed through the
# checksum file the build leaves beside it (it names the folder it was made in, the checksum does
# not).
export CCACHE_BASEDIR=$here
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
# CORVANE_BUILD_TARGETS (space-separated) builds only those targets and what they need.
targets=()
for t in ${CORVANE_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
