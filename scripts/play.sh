#!/usr/bin/env bash
# Sets up, builds and starts the game in its runtime directory (build/run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_TESTS=OFF -DKORV_BENCH=OFF > /dev/null
cmake --build build --target korvanthel
cd build/run
exec ../korvanthel
