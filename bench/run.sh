#!/usr/bin/env bash
# Builds and runs every benchmark; figures go to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build -DKORVA_TESTS=ON -DKORVA_BENCH=ON
export QT_QPA_PLATFORM=offscreen
for b in build/bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
