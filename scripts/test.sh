#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite twice: once in a normal
# build and once with AddressSanitizer and UndefinedBehaviorSanitizer; the continuous-trace tests
# also run under ThreadSanitizer, and every fuzz target runs briefly. Every build treats compiler
# warnings as errors; the format of every source is checked first, the naming rules after the
# normal build. JOBS in the environment sets the parallel build and test jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=${JOBS:-$(nproc)}

# Every C and C++ source and header of the project (not the build folders) is formatted as
# .clang-format says; clang-format-14 -i FILE... formats them.
find "$root" \( -path "$root/build*" -o -path "$root/.git" \) -prune -o -type f \
  \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 |
  xargs -0 clang-format-14 --dry-run --Werror
echo "clang-format: every source formatted"

build_and_test() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

build_and_test "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPT_WERROR=ON
# The naming rules of .clang-tidy over every source of the project (not the generated ones), from
# the normal build's compile_commands.json.
root_re=$(printf '%s' "$root" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
sources="^$root_re/(benchmarks|config_model|configurator|decoder|fuzz|include|isa|program_image|python|recorder|tests|tools|trace_decoding)/"
headers="^$root_re/((benchmarks|config_model|configurator|decoder|fuzz|include|isa|program_image|recorder|tests|tools|trace_decoding)/|python/[^/]*$)"
if ! run-clang-tidy-14 -p "$root/build" -j "$jobs" -quiet -header-filter="$headers" "$sources" \
     >"$root/build/clang-tidy.log" 2>&1; then
  grep -E -A3 'error:' "$root/build/clang-tidy.log" || tail -n 40 "$root/build/clang-tidy.log"
  echo "clang-tidy: naming rules broken (whole log in build/clang-tidy.log)"
  exit 1
fi
echo "clang-tidy: naming rules kept"
# The sanitizer build uses clang, whose UndefinedBehaviorSanitizer also checks every value loaded
# as an enum.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZEPT_SANITIZE=ON -DZEPT_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZEPT_WERROR=ON
# Third build: the continuous-trace tests (recording thread and ring, of the classes and through the
# exports) under ThreadSanitizer.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPT_TSAN=ON \
  -DZEPT_BUILD_BENCHMARKS=OFF -DZEPT_WERROR=ON
cmake --build "$root/build-tsan" -j "$jobs" --target recorder_test_continuous_trace \
  recorder_test_continuous_recording recorder_test_continuous_short_reply \
  recorder_test_continuous_short_status recorder_test_continuous_fifo \
  recorder_test_continuous_reconnect
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L continuous)
# Fourth build: every fuzz target (clang, libFuzzer) runs 20 s from its seeds, several at once.
ZEPT_WERROR=ON bash "$root/scripts/fuzz.sh" 20
