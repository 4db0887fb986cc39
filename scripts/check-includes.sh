#!/usr/bin/env bash
# Checks that the files a configured build compiles include what they use,
# where the build itself does not tell: each source it puts in a unity batch
# (KORV_UNITY) or gives precompiled headers is parsed on its own
# (-fsyntax-only) without either, and so is each header of src, tests, fuzz,
# tools and bench that no source includes first (cmake/IncludeCheck.cmake
# says how). The build compiles every other source alone already. Nothing is
# compiled to code or linked; the check's files go to the build folder's
# "alone" folder, and a second run parses only what changed. Goes through
# ccache when it is installed (CCACHE_DISABLE=1 turns it off).
#   scripts/check-includes.sh build-test [ninja options, e.g. -j2]
set -euo pipefail
if [ $# -lt 1 ] || [ ! -f "$1/compile_commands.json" ]; then
    echo "usage: $0 <configured build folder> [ninja options]" >&2
    exit 2
fi
build=$(cd "$1" && pwd -P)
shift
cd "$(dirname "$0")/.."

launcher=""
command -v ccache > /dev/null && launcher="env CCACHE_DEPEND=true ccache"
cmake -D DB="$build/compile_commands.json" -D ROOT="$(pwd -P)" -D FOLDERS="src;tests;fuzz;tools;bench" \
      -D OUT="$build/alone.ninja" -D LAUNCHER="$launcher" -P cmake/IncludeCheck.cmake
# -k 0: every file that fails is listed, not the first.
exec ninja -C "$build" -f alone.ninja -k 0 "$@"
