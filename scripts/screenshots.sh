#!/bin/sh
# Renders every page of the main window offscreen, over a small folder of game files
# made by our writers, into PNGs for review: screenshots/ (or the folder given).
set -e
cd "$(dirname "$0")/.."
out="${1:-$PWD/screenshots}"
scripts/setup.sh program tests
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build build-test -j8 --target test_mainwindow
mkdir -p "$out"
cd build-test
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp \
  TARNWICK_PNG_DIR="$out" ./tests/test_mainwindow --gtest_filter='Screenshots.*'
ls "$out"/main_*.png
