#!/usr/bin/env bash
# Draws every embedded picture, enlarged 4x on a checkerboard, into one PNG for review:
#   scripts/contact-sheet.sh [OUTPUT.png]   (default: build/contact-sheet.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" program
build="$root/build"
out=${1:-$build/contact-sheet.png}
# The program's build, as ./run.sh configures it.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j8 --target tarnwick_artgen
sheet_dir=$(mktemp -d)
trap 'rm -rf "$sheet_dir"' EXIT
QT_QPA_PLATFORM=offscreen "$build/resources/tarnwick_artgen" "$sheet_dir" --sheet "$out"
echo "$out"
