#!/bin/bash
# Installs what is missing, builds, and runs every test headless: first the build that
# scripts/play.sh makes (the game, its content, the benchmarks), which must compile; then a
# sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, clang) of the tests and fuzz
# targets, which runs every test and a short run of every fuzz target. Each phase prints its time
# and CPU time. KELVOR_SKIP_SANITIZE=1 instead builds and runs the tests in the normal build (a
# quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
jobs=$(nproc)
phase() { TIMEFORMAT="== $1: %R s, CPU %U s user + %S s system"; }

if [[ "${KELVOR_SKIP_SANITIZE:-0}" == 1 ]]; then
  phase "build with tests"; time ./scripts/build.sh -DKELVOR_TESTS=ON
  phase "tests"; time ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
  exit 0
fi

phase "game build"; time ./scripts/build.sh -DKELVOR_TESTS=OFF

echo "== sanitizer build (clang, ASan + UBSan) =="
phase "sanitizer build"
# Its content is made by the game build's optimised generators.
time env CC=clang-14 CXX=clang++-14 BUILD_DIR=build-san ./scripts/build.sh \
  -DKELVOR_SANITIZE=ON -DKELVOR_FUZZ=ON -DKELVOR_BENCH=OFF -DKELVOR_TESTS=ON \
  -DKELVOR_CONTENT_TOOLS="$PWD/build/tools"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
leak_options=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

fuzz_all() {
  shopt -s nullglob
  for fuzzer in build-san/fuzz/fuzz_*; do
    name=$(basename "$fuzzer")
    # Absolute: a target may work inside a scratch folder of its own (the script host does).
    corpus=$PWD/build-san/fuzz-corpus/$name
    mkdir -p "$corpus" build-san/fuzz-artifacts
    [[ -d tests/fuzz/corpus/$name ]] && cp -n tests/fuzz/corpus/$name/* "$corpus"/ 2>/dev/null || true
    echo "== fuzzing $name for ${FUZZ_SECONDS:-10} s =="
    # With leak checks: a leak of our code on any input stops the target (see tests/lsan.supp).
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="$leak_options" \
      "$fuzzer" -max_total_time="${FUZZ_SECONDS:-10}" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$PWD/build-san/fuzz-artifacts/" "$corpus" 2>&1 | tail -n 3
    [[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "fuzz target $name failed"; return 1; }
  done
}
phase "fuzzing"; time fuzz_all
# The layers' tests run with leak checks, as the fuzz targets do (tests/lsan.supp suppresses only
# system libraries' own leaks). Render and content tests load GL and media libraries that are
# unloaded before the check, so their leaks cannot be told apart: those run without.
layers='^test_(runtime|platform|engine|llua|game):'
phase "tests"; time ctest --test-dir build-san --output-on-failure -j "$jobs" --timeout 600 -E "$layers"
phase "leak-checked tests"; time env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="$leak_options" \
  ctest --test-dir build-san --output-on-failure -j "$jobs" --timeout 600 -R "$layers"
