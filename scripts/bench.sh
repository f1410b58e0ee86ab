#!/usr/bin/env bash
# Builds the benchmark programs (benchmarks/bench_*.cpp, Google Benchmark) in build/ and runs them:
# every benchmark, or with FILTER only those whose name matches it (a regular expression, as
# --benchmark_filter takes it). Each program that runs writes its results as JSON to
# build/bench/PROGRAM.json; a program with no matching benchmark is passed over. It installs
# nothing: the machine is set up by scripts/setup.sh (or run.sh, test.sh) first. Left out: the Python
# benchmark benchmarks/python_decoder_messages.py, which needs the Python module and runs as its
# header says.
#
# Usage: [JOBS=N] bash scripts/bench.sh [FILTER]   (JOBS: parallel build jobs, default all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
filter=${1:-.}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPT_BUILD_BENCHMARKS=ON
programs=()
# Each benchmarks/bench_NAME.cpp is the program bench_NAME.
for src in "$root"/benchmarks/bench_*.cpp; do programs+=("$(basename "$src" .cpp)"); done
cmake --build "$root/build" -j "$jobs" --target "${programs[@]}"

out=$root/build/bench
mkdir -p "$out"
ran=0
for name in "${programs[@]}"; do
  exe=$root/build/benchmarks/$name
  # The program's benchmarks that the filter selects (none: nothing to run).
  selected=$("$exe" --benchmark_list_tests=true --benchmark_filter="$filter" 2>/dev/null)
  if [ -z "$selected" ]; then continue; fi
  echo "== $name"
  "$exe" --benchmark_filter="$filter" --benchmark_out="$out/$name.json" --benchmark_out_format=json
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "bench: no benchmark matches '$filter'" >&2
  exit 1
fi
echo "bench: results of $ran program(s) in $out/"
