#!/usr/bin/env bash
# Sets up the machine, builds the libraries and runs the example program: it configures a device
# through the configurator library, saves the .zeptc file and prints it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)"
"$root/build/tools/zept_configurator_example"
