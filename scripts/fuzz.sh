#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a bounded time:
# 30 s each under CI, a few seconds otherwise (FUZZ_SECONDS overrides). A crash, a sanitizer
# report, a leak, an input over 2 s, an allocation over 512 MiB or a resident size over 2 GiB
# (768 MiB for the DAT and PKG readers, whose trees of paths must stay a small multiple of their
# input) fails the run; the failing input is kept in tests/fuzz/regressions/<target>/ for the
# unit tests to replay.
# Names given on the command line run those targets only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh program tests
seconds=${FUZZ_SECONDS:-$([ "${CI:-}" = "true" ] && echo 30 || echo 3)}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON >/dev/null
targets=${*:-$(cd tests/fuzz/targets && ls *.cpp 2>/dev/null | sed 's/\.cpp$//')}
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build build-fuzz --target $(printf 'fuzz_%s ' $targets) >build-fuzz/build.log 2>&1 \
  || { tail -60 build-fuzz/build.log; exit 1; }
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# Leaks are faults here whatever the caller's options say; the fuzzer reports them itself.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
passed=0 failed=0
for t in $targets; do
  # A tree reader that makes texts far beyond its input (a path per node of one long folder name)
  # grows by many small allocations, which only the resident size shows; freed memory held for
  # the use-after-free checks is kept small so it does not count against that.
  case $t in
    dat_decode | pkg_read) rss=768 quarantine=64 ;;
    *) rss=2048 quarantine=256 ;;
  esac
  limits=(-timeout=2 -malloc_limit_mb=512 -rss_limit_mb=$rss -detect_leaks=1)
  fuzzer=build-fuzz/tests/fuzz/fuzz_$t
  kept=()
  [ -d "tests/fuzz/regressions/$t" ] && mapfile -t kept < <(find "tests/fuzz/regressions/$t" -type f)
  work=$(mktemp -d)
  [ -d "tests/fuzz/corpus/$t" ] && cp -r "tests/fuzz/corpus/$t/." "$work/"
  mkdir -p "tests/fuzz/regressions/$t"
  log="build-fuzz/fuzz_$t.log"
  # The kept inputs once each under the same limits (as seeds they would be mutated, and
  # the slow ones would slow the whole run down), then fuzzing from the seeds.
  if { [ ${#kept[@]} -eq 0 ] || ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=$quarantine" \
         "$fuzzer" "${limits[@]}" "${kept[@]}"; } >"$log" 2>&1 &&
     ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=$quarantine" \
       "$fuzzer" "$work" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$root/tests/fuzz/regressions/$t/" >>"$log" 2>&1; then
    echo "fuzz $t: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions"
    passed=$((passed + 1))
  else
    echo "fuzz $t: FAILED (see $log)"; tail -40 "$log"
    failed=$((failed + 1))
  fi
  rm -rf "$work"
  rmdir "tests/fuzz/regressions/$t" 2>/dev/null || true
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
