#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test. Without a display it starts one Xvfb for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_SANITIZE=ON \
      -DKORV_FUZZ=ON > /dev/null
cmake --build "$build"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        break
    done
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
        sleep 0.1
    done
fi

export SDL_AUDIODRIVER=dummy KORV_NO_MESSAGEBOX=1
(cd "$build" && ctest --no-tests=error --timeout 300 -j"$(nproc)" --output-on-failure)

# The tests of what crosses threads, again under ThreadSanitizer, in a binary
# of their own that needs only the game library. It is built from a copy of
# the tree taken here: sources changed while this runs (a merge, a checkout)
# would otherwise put objects of two versions into one binary, where a class
# with two layouts crashes far from any fault. Only files that differ are
# copied, and they get the time of the copy, so the build stays incremental
# and never takes a changed file for an old one.
tsan=build-tsan
tree="$tsan/tree"
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard | sort -z -u > "$tsan/listed"
: > "$tsan/files"
while IFS= read -r -d '' f; do
    [ -f "$f" ] || continue
    printf '%s\0' "$f" >> "$tsan/files"
    cmp -s "$f" "$tree/$f" || { mkdir -p "$(dirname "$tree/$f")"; cp "$f" "$tree/$f"; }
done < "$tsan/listed"
(cd "$tree" && find . -type f -printf '%P\0' | sort -z) | comm -z -23 - "$tsan/files" \
    | while IFS= read -r -d '' f; do rm -f "$tree/$f"; done
cmake -S "$tree" -B "$tsan/out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_TSAN=ON \
      -DKORV_BENCH=OFF -DKORV_FUZZ=OFF > /dev/null
cmake --build "$tsan/out" --target korvanthel_thread_tests
"$tsan/out/tests/korvanthel_thread_tests" --gtest_filter='WorldEvents.*'
