#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UBSan into build-test/ and runs every test,
# then runs the fuzz targets for a bounded time (scripts/fuzz.sh) while RelWithDebInfo compiles into
# build-rwd/ and clang compiles every target into build-clang/. Fails when any of them fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh program tests
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
status=0 fuzz=0 others=0
(cd build-test && ctest --output-on-failure -j"$(nproc)") || status=$?
# RelWithDebInfo compiles too (GCC warns at -O2 where Debug does not), and so does every target, the tests
# among them, with clang into build-clang/: one after the other beside the fuzzing, which runs one target at a
# time, niced so that the fuzzers keep their pace; a log shows what fails.
cmake -S . -B build-rwd -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
other_builds() {
  local failed=0 dir
  for dir in build-rwd build-clang; do
    nice -n 10 cmake --build "$dir" >"$dir/build.log" 2>&1 || { failed=1; tail -60 "$dir/build.log"; echo "$dir: FAILED"; }
  done
  return $failed
}
other_builds &
others_pid=$!
scripts/fuzz.sh || fuzz=$?
wait "$others_pid" || others=$?
exit $((status ? status : fuzz ? fuzz : others))
