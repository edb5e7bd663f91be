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
  # Each run starts from the committed seeds with a fixed random seed and a fixed number of runs,
  # so a clean run here is the same run on any other machine: a crash is never left to luck.
  # The time cap only guards against a slow machine.
  work=build/fuzz/work
  mkdir -p "$work/bin"
  cp system/bin/messages.txt "$work/bin/"
  for src in tests/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    corpus="build/fuzz/corpus/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    seeds="tests/data/fuzz/$name"
    [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
    # The movie reader takes every outside file, so it gets the longest run.
    runs=${VELUMO_FUZZ_RUNS:-150000}
    [ "$name" = swfreader ] && runs=${VELUMO_FUZZ_RUNS:-300000}
    echo "Fuzzing $name for $runs runs"
    (cd "$work" && "../tests/$name" -seed=1 -runs="$runs" -max_total_time=180 -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=0 "../corpus/$name" 2> "../$name.log") \
      || { tail -n 60 "build/fuzz/$name.log"; echo "Fuzz target $name failed"; exit 1; }
  done
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELUMO_SANITIZE=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
