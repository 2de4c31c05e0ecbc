#!/bin/bash
# Installs what is missing, builds, and runs every test headless: the normal build, then a
# sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, clang) of the unit tests, and a
# short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
jobs=$(nproc)

./scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

if [[ "${KELVOR_SKIP_SANITIZE:-0}" != 1 ]]; then
  echo "== sanitizer build (clang, ASan + UBSan) =="
  CC=clang-14 CXX=clang++-14 BUILD_DIR=build-san ./scripts/build.sh \
    -DKELVOR_SANITIZE=ON -DKELVOR_FUZZ=ON -DKELVOR_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  shopt -s nullglob
  for fuzzer in build-san/fuzz/fuzz_*; do
    name=$(basename "$fuzzer")
    corpus=build-san/fuzz-corpus/$name
    mkdir -p "$corpus" build-san/fuzz-artifacts
    [[ -d tests/fuzz/corpus/$name ]] && cp -n tests/fuzz/corpus/$name/* "$corpus"/ 2>/dev/null || true
    echo "== fuzzing $name for ${FUZZ_SECONDS:-10} s =="
    "$fuzzer" -max_total_time="${FUZZ_SECONDS:-10}" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix=build-san/fuzz-artifacts/ "$corpus" 2>&1 | tail -n 3
    [[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "fuzz target $name failed"; exit 1; }
  done
  # Leak checks on for the unit tests: only system libraries' own caches are suppressed.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    ctest --test-dir build-san --output-on-failure -j "$jobs" --timeout 600 -L unit
fi
