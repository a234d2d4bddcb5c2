#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks into build/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${ZZ_BUILD_DIR:-$here/build}"
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DZZ_WERROR=ON)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
