#!/usr/bin/env bash
# Installs what building and running Korva need, builds it and starts it
# (the test command, run-tests.sh, installs what the tests need).
# Without --real, the UPS simulator runs on a pseudo-terminal and Korva is
# pointed at it (as serial port COM1), so a live monitor shows at once.
set -euo pipefail
cd "$(dirname "$0")/.."
real=0
[ "${1:-}" = "--real" ] && real=1
bash scripts/setup.sh
# A new build folder is made without the tests, whose tools the demo does
# not install; one the test command made keeps its tests.
build_args=()
[ -f build/CMakeCache.txt ] || build_args=(-DKORVA_TESTS=OFF)
bash scripts/build.sh build "${build_args[@]}"
# The demo runs from its own copy of the built program folder, so its
# settings and databases stay apart from the folder the tests use; files a
# rebuild made newer replace those in the copy.
home=$PWD/build/demo
mkdir -p "$home"
cp -ru build/program/. "$home/"
export KORVA_HOME=$home
sim_pid=""
run=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  [ -n "$run" ] && rm -rf "$run"
  true
}
trap cleanup EXIT
if [ "$real" -eq 0 ]; then
  run=$(mktemp -d)
  mkfifo "$run/control"
  build/tools/upssim/upssim --link "$run/ttyUPS" --control "$run/control" > "$run/upssim.out" < /dev/null &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$run/ttyUPS" ] && break; sleep 0.1; done
  echo "COM1=$run/ttyUPS" > "$home/serialports.map"
  echo "UPS simulator on $(readlink "$run/ttyUPS"); change its state with e.g.:"
  echo "  echo 'mains fail' > $run/control     echo 'mains ok' > $run/control"
  # Against the simulator the power-off only records itself; with --real a
  # power failure shuts this machine down as it should.
  export KORVA_POWEROFF_COMMAND=${KORVA_POWEROFF_COMMAND:-$PWD/tests/support/poweroff-recorder}
else
  rm -f "$home/serialports.map"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Korva runs without windows (tray and main window need a desktop)."
  export QT_QPA_PLATFORM=offscreen
fi
"$home/Korva"
