#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Fuzz targets: a bounded run of each, seeded from the test movies; a crash fails the run.
if compgen -G "tests/fuzz/*.cpp" >/dev/null; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELUMO_FUZZ=ON -DVELUMO_TESTS=OFF -DVELUMO_GUI=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs"
  for src in tests/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="tests/data/fuzz/$name"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    # The movie reader takes every outside file, so it gets the longest run.
    seconds=${VELUMO_FUZZ_SECONDS:-20}
    [ "$name" = swfreader ] && seconds=${VELUMO_FUZZ_SECONDS:-60}
    echo "Fuzzing $name for $seconds s"
    "build/fuzz/tests/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=0 "$corpus" 2> "build/fuzz/$name.log" \
      || { tail -n 60 "build/fuzz/$name.log"; echo "Fuzz target $name failed"; exit 1; }
  done
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELUMO_SANITIZE=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
