#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs every one of them from its seeds
# for a fixed time, as many at once as there are cores. Any crash, leak, timeout or sanitizer
# report fails the run; the program's log is printed and the input that failed is kept in
# build-fuzz/fuzz/findings/.
#
# Usage: bash scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default: 20 s, every target)
# The corpus of each target grows in build-fuzz/fuzz/corpus/NAME and is reused by the next run.
# ZEPT_WERROR=ON in the environment builds with compiler warnings as errors (scripts/test.sh does);
# JOBS sets the parallel build jobs and targets run at once (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
dir=${ZEPT_FUZZ_BUILD:-$root/build-fuzz}
jobs=${JOBS:-$(nproc)}

cmake -S "$root" -B "$dir" -G Ninja -DZEPT_FUZZ=ON -DZEPT_BUILD_TESTS=OFF -DZEPT_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZEPT_WERROR="${ZEPT_WERROR:-OFF}" >/dev/null
cmake --build "$dir" -j "$jobs" --target zept_fuzz

out=$dir/fuzz
rm -rf "$out/seeds" "$out/logs"
mkdir -p "$out/logs" "$out/findings" "$out/corpus"
"$out/zept_fuzz_seeds" "$out/seeds"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in "$out"/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

run_one() {
  local name=$1
  local corpus=$out/corpus/$name
  mkdir -p "$corpus"
  if [ -d "$out/seeds/$name" ]; then cp -n "$out/seeds/$name"/* "$corpus"/ 2>/dev/null || true; fi
  if "$out/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$out/findings/$name-" "$corpus" >"$out/logs/$name.log" 2>&1; then
    echo "fuzz: $name ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$') runs," \
         "$(grep -o 'cov: [0-9]*' "$out/logs/$name.log" | tail -1))"
  else
    echo "fuzz: $name FAILED"
    tail -n 60 "$out/logs/$name.log"
    return 1
  fi
}
export -f run_one
export out seconds
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
