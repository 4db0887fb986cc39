#!/usr/bin/env bash
# Checks that every file of src, tests, fuzz, tools and bench that a
# configured build compiles includes what it uses: each file the build puts
# in a unity batch (KORV_UNITY) or under a precompiled header is parsed on its
# own (-fsyntax-only) without either, and so is each header that no file
# includes first (cmake/IncludeCheck.cmake says which). Nothing is compiled
# to code or linked; the build folder's own files are left as they are, and
# the check's go to its "alone" folder. Goes through ccache when it is
# installed (CCACHE_DISABLE=1 turns it off).
#   scripts/check-includes.sh build-test [ninja options, e.g. -j2]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ ! -f "$1/compile_commands.json" ]; then
    echo "usage: $0 <configured build folder> [ninja options]" >&2
    exit 2
fi
build=$1
shift

launcher=""
command -v ccache > /dev/null && launcher="env CCACHE_DEPEND=true ccache"
cmake -D DB="$build/compile_commands.json" -D ROOT="$(pwd -P)" -D FOLDERS="src;tests;fuzz;tools;bench" \
      -D OUT="$(cd "$build" && pwd -P)/alone.ninja" -D LAUNCHER="$launcher" -P cmake/IncludeCheck.cmake
# -k 0: every file that fails is listed, not the first.
exec ninja -C "$build" -f alone.ninja -k 0 "$@"
