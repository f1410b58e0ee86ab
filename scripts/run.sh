#!/usr/bin/env bash
# Sets up the machine, builds what the main job runs and runs it: the configurator example
# configures a device through the configurator library and saves the .zeptc file, the test sample
# maker writes a .zept trace file for that configuration, and the decoder example loads it through
# the decoder library and prints every decoded message, the return code and the error counters.
# JOBS in the environment sets the parallel build jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the main job runs: the two libraries, the two examples and the sample maker.
cmake --build "$root/build" -j "$jobs" --target zept_configurator zept_decoder \
  zept_configurator_example zept_decoder_example zept_sample_maker
tools="$root/build/tools"
"$tools/zept_configurator_example" "$root/build/lib/libzept_configurator.so" "$tools/configurator_example.zeptc"
"$tools/trace_encoder/zept_sample_maker" "$tools/configurator_example.zeptc" \
  "$root/tools/main_job/sample_description.txt" "$tools/decoder_example.zept"
"$tools/zept_decoder_example" "$root/build/lib/libzept_decoder.so" "$tools/decoder_example.zept"
