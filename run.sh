#!/usr/bin/env bash
# Installs what the program needs, builds it (Release, without the tests) into build/ and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  scripts/setup.sh program
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCHMARKS=OFF >/dev/null
  cmake --build build --target tarnwick
)
# Started in the caller's folder, so a file named relative to it is found.
exec "$root/build/tarnwick" "$@"
