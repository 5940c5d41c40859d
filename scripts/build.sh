#!/usr/bin/env bash
# Configures and builds Korva into the given build folder (default: build).
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${KORVA_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$dir" -j "$(nproc)"
