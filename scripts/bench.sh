#!/usr/bin/env bash
# Builds Release into build-bench/ and runs the benchmarks (all, or those named: ./scripts/bench.sh gi pkg).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh program tests
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench
for exe in build-bench/tests/bench_*; do
  name=${exe##*/bench_}
  if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then continue; fi
  "$exe"
done
