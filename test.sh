#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

# The cores this run may use (nproc honours a taskset or a container's limit).
jobs=$(nproc)
# The three builds share most of their sources: ccache compiles each once for builds with the same
# flags, and again only when it changes. Paths are taken relative to the clone, so another clone
# (or the build folder of another build) finds the same entries.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  # The test programs are compiled with precompiled headers, which ccache caches only when told
  # that no macro or time stamp hides in them; generated headers, written just before they are
  # compiled, count by their contents, not their times.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every C++ source is in the repository's format (.clang-format).
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# Every build treats a compiler warning as an error, so the builds stay free of them.
warnings_are_errors=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON

# One build serves the tests and the fuzz targets: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, whose libraries carry libFuzzer's coverage as well, so every source
# is compiled once. Sanitizer reports need file and line, not a debugger's view of every variable:
# line tables only cut the compiling and linking. The test programs that play movies run as one
# ctest test per core, each process with one browser for its share of the tests.
test_build=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DVELUMO_SANITIZE=ON -DVELUMO_FUZZ=ON "$warnings_are_errors"
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVELUMO_TEST_SHARDS="$jobs")
# A build folder configured for another compiler (an older test.sh used gcc) starts afresh.
configure() {
  grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$1/CMakeCache.txt" || rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
  cmake -S . -B "$@"
}
configure build/test "${test_build[@]}"
cmake --build build/test -j "$jobs"

# Fuzz targets: a bounded run of each, seeded from the test movies; a crash fails the run.
# Each run starts from the committed seeds with a fixed random seed and a fixed number of runs.
# The time cap only guards against a slow machine. Targets run side by side, each in its own
# working folder (with the message file) so that nothing one writes can meet another.
fuzz=$PWD/build/test/fuzz
rm -rf "$fuzz"
mkdir -p "$fuzz"
# The number of runs scales with the cores, the full number from eight up: every target still
# starts from all its seeds with the same random seed, so a small machine runs the first part
# of the same sequence of inputs.
scaled() { echo $(( $1 * (jobs < 8 ? jobs : 8) / 8 )); }
fuzz_one() {
  local name=$1 runs=${VELUMO_FUZZ_RUNS:-$(scaled 150000)}
  local program="$PWD/build/test/tests/$name" seeds="tests/data/fuzz/$name"
  local work="$fuzz/work/$name" corpus="$fuzz/corpus/$name"
  # The movie reader takes every outside file, so it gets the longest run.
  [ "$name" = swfreader ] && runs=${VELUMO_FUZZ_RUNS:-$(scaled 300000)}
  mkdir -p "$work/bin" "$corpus"
  cp system/bin/messages.txt "$work/bin/"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "Fuzzing $name for $runs runs"
  (cd "$work" && "$program" -seed=1 -runs="$runs" -max_total_time=180 -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=0 "$corpus" 2> "$fuzz/$name.log") \
    || echo "$name" >> "$fuzz/failed"
}
for src in tests/fuzz/*.cpp; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  fuzz_one "$(basename "$src" .cpp)" &
done
wait
if [ -s "$fuzz/failed" ]; then
  while read -r name; do
    tail -n 60 "$fuzz/$name.log"
    echo "Fuzz target $name failed (its input is in $fuzz/work/$name)"
  done < "$fuzz/failed"
  exit 1
fi

# Tests that play movies count movie time, not the machine's: none needs a second try. Every
# frame they look at is drawn, so a busy machine makes them slower, not different; the time
# limit only catches a test that hangs.
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 900

# The SWF library, the generator and the programs' Qt-free logic build without Qt. Their test
# programs are the ones that passed above: the same sources with the same flags, linked without
# Qt there too (ccache hands back the objects), so running them again would check nothing new.
configure build/nogui "${test_build[@]}" -DVELUMO_GUI=OFF
cmake --build build/nogui -j "$jobs"
