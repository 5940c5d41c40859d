#!/usr/bin/env bash
# The CI's check for processes a test suite leaves running
# (.ci/leftover-processes, given as the one argument), against fake
# leftovers in a folder of its own: a looping script of the folder, a
# program copied there, a process working in the folder and one whose
# argument names a file there are each named and ended, a process of
# another folder and the processes running the check are not; a process
# that ends while the check waits, and an empty folder, pass.
set -euo pipefail
check=$1
folder=$(mktemp -d)
elsewhere=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$folder" "$elsewhere"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits until process $1 runs what it was started for (its command line
# names $2), so that the check does not meet it before its exec.
await_exec() {
  local -a args
  for _ in $(seq 600); do
    args=()
    { mapfile -d '' args < "/proc/$1/cmdline"; } 2>/dev/null || true
    [[ " ${args[*]} " == *"$2"* ]] && return 0
    sleep 0.05
  done
  fail "process $1 never ran $2"
}

printf '#!/bin/sh\nwhile :; do sleep 0.05; done\n' > "$folder/TXTSEND"
chmod +x "$folder/TXTSEND"
cp "$(command -v sleep)" "$folder/keeper"
: > "$folder/log"

"$folder/TXTSEND" & pids+=($!); await_exec $! TXTSEND
"$folder/keeper" 600 & pids+=($!); await_exec $! keeper
(cd "$folder" && exec sleep 601) & pids+=($!); await_exec $! "sleep 601"
tail -f "$folder/log" & pids+=($!); await_exec $! "tail -f"
named=("${pids[@]}")
(cd "$elsewhere" && exec sleep 602) & other=$!
pids+=("$other"); await_exec "$other" "sleep 602"

status=0
said=$(bash "$check" "$folder" 1 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with leftovers; said: $said"
[[ $said == *"left running in $folder (4, ended now)"* ]] || fail "not 4 named: $said"
for pid in "${named[@]}"; do
  grep -q "^  $pid " <<< "$said" || fail "process $pid not named: $said"
  # Ended by the check: each one's end is reaped here.
  wait "$pid" 2>/dev/null || true
  [ ! -e "/proc/$pid" ] || fail "process $pid still runs"
done
grep -q "^  $other " <<< "$said" && fail "a process of another folder named: $said"
kill -0 "$other" || fail "a process of another folder was ended"

# Ends while the check waits (up to 120 s): not named.
(cd "$folder" && exec sleep 1) & pids+=($!); await_exec $! "sleep 1"
said=$(bash "$check" "$folder" 120 2>&1) || fail "a process that ended in time was named: $said"
bash "$check" "$folder" || fail "a folder without processes failed"
echo "PASS"
