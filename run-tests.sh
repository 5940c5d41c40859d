#!/usr/bin/env bash
# Installs what is missing (the tests' tools too), builds Korva with its
# tests and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh --tests
bash scripts/build.sh build -DKORVA_TESTS=ON "$@"
cd build
QT_QPA_PLATFORM=offscreen KORVA_POWEROFF_COMMAND="$PWD/../tests/support/poweroff-recorder" \
  ctest --output-on-failure -j "$((2 * $(nproc)))"
