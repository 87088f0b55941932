#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UBSan into build-test/ and runs every test,
# then runs the fuzz targets for a bounded time (scripts/fuzz.sh) while RelWithDebInfo compiles into
# build-rwd/. Fails when any of them fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh program tests
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
status=0 fuzz=0 optimised=0
(cd build-test && ctest --output-on-failure -j"$(nproc)") || status=$?
# RelWithDebInfo compiles too (GCC warns at -O2 where Debug does not): beside the fuzzing, which
# runs one target at a time, niced so that the fuzzers keep their pace; its log shows when it fails.
cmake -S . -B build-rwd -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice -n 10 cmake --build build-rwd >build-rwd/build.log 2>&1 &
optimised_pid=$!
scripts/fuzz.sh || fuzz=$?
wait "$optimised_pid" || { optimised=$?; tail -60 build-rwd/build.log; echo "RelWithDebInfo build: FAILED"; }
exit $((status ? status : fuzz ? fuzz : optimised))
