#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test. Without a display it starts one Xvfb for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh

# Both sanitizer builds use clang: one library compiled with AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzzer's coverage serves the tests and
# the fuzz targets. A build directory another compiler configured starts afresh.
# Both compile the library as a few large files (KORV_UNITY): a fresh build
# reads each header once a batch of files rather than once a file.
export CC=clang-14 CXX=clang++-14
use_clang() {
    if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$1/CMakeCache.txt"; then
        echo "$1 was configured with another compiler: configuring it afresh"
        rm -rf "$1"
    fi
}

build=build-test
use_clang "$build"
# The benchmarks are not run here: they are built without sanitizers.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_SANITIZE=ON \
      -DKORV_FUZZ=ON -DKORV_BENCH=OFF -DKORV_UNITY=ON > /dev/null

xvfb_pid=""
includes_check=""
tsan_build=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$includes_check" ] && kill -- "-$includes_check" 2>/dev/null
    [ -n "$tsan_build" ] && kill -- "-$tsan_build" 2>/dev/null
    true
}
trap cleanup EXIT

# The batches and the precompiled headers of this build hide a file that
# does not include what it uses, until a build without them (the default
# one) fails on it: each file they cover is parsed on its own as well. The
# check runs in the background at the lowest priority from here to the end,
# taking the processor only while the build and the tests leave it idle, as
# the ThreadSanitizer build below does (and for the reason given there, with
# job control).
set -m
nice -n 19 scripts/check-includes.sh "$build" > "$build/includes.log" 2>&1 &
includes_check=$!
set +m

cmake --build "$build"

# The ThreadSanitizer build of the tests of what crosses threads: it runs in
# the background at the lowest priority while the tests below run, so it
# takes the processor only while they leave it idle. It stays in this session
# (a session of its own would be scheduled as an equal of the tests, whatever
# its priority); job control gives it a process group of its own, so an early
# exit stops the whole build.
tsan=build-tsan
use_clang "$tsan"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_TSAN=ON \
      -DKORV_BENCH=OFF -DKORV_FUZZ=OFF -DKORV_UNITY=ON > /dev/null
set -m
nice -n 19 cmake --build "$tsan" --target korvanthel_thread_tests > "$tsan/build.log" 2>&1 &
tsan_build=$!
set +m

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: by default the server resets when its last client
        # leaves, and a test connecting during the reset is refused.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset > /dev/null 2>&1 &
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

# The suites whose tests run ENet peers of their own, once more with each of
# those peers taking one ENet event a service (KORV_TEST_ONE_EVENT,
# tests/support/OneEvent.h): the packets of one answer then arrive in
# services of their own, so a wait that ends at the first of them fails here
# every time, not once in a while on a busy machine.
net_suites='NetConnections|NetHostDispatch|NetService|HostLobby|AdmissionLoad|OnlineLobby|OnlineDials|OnlineStandIn|Chat|UnitsInWorld|NetFlowsGL'
(cd "$build" && KORV_TEST_ONE_EVENT=1 ctest --no-tests=error --timeout 300 -j"$(nproc)" --output-on-failure \
    -R "^($net_suites)\$")

# The tests of what crosses threads, again under ThreadSanitizer, in a binary
# of their own that needs the game library and the designs and tuning files
# (the recorded games, a computer player's among them).
if ! wait "$tsan_build"; then
    cat "$tsan/build.log"
    exit 1
fi
tsan_build=""
tail -n 1 "$tsan/build.log"
"$tsan/tests/korvanthel_thread_tests" --gtest_filter='WorldEvents.*:SoundDevice.*:Breadcrumb.*:NetConnections.*:NetHostDispatch.*:NetService.*:HostLobby.*:AdmissionLoad.*:OnlineLobby.*:OnlineDials.*:ReplayGame.BothRecordingsPlayBackToTheEndTheGameHad:ReplayGame.AComputerPlayersGameScoresTheSameLiveAndPlayedBack'
# Those of them on ENet peers of the tests' own once more, one event a service.
KORV_TEST_ONE_EVENT=1 "$tsan/tests/korvanthel_thread_tests" \
    --gtest_filter='NetConnections.*:NetHostDispatch.*:NetService.*:HostLobby.*:AdmissionLoad.*:OnlineLobby.*:OnlineDials.*'

# Every file parsed on its own: the failures name the file, the line and
# what it used without including it.
if ! wait "$includes_check"; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$build/includes.log"
    exit 1
fi
includes_check=""
tail -n 1 "$build/includes.log"
