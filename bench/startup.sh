#!/bin/bash
# Times the game's start-up, warm, in a real X window on a virtual screen: from the process's start
# to the title screen's first drawn frame, with the time each step of start-up was reached (the
# game's own trace, KELVOR_STARTUP_TRACE) and the median of every step's share over the runs.
#
#   bench/startup.sh [-c CPUS] [-n RUNS] [-o OUT_DIR]
#
# CPUS is a taskset list (default 0,1: two cores for the game, Xvfb and the rasteriser alike);
# RUNS is the number of timed starts (default 7); KELVOR_GAME names another build's game to time
# (a build without the trace prints the totals only). A first start, not timed, answers the
# flashing-lights notice (Enter), so the timed ones open on the title as a player's every later
# start does, with the save, the driver's shader cache and the files in the system's cache warm.
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=0,1 runs=7 out=$(mktemp -d)
while getopts c:n:o: opt; do
  case $opt in
    c) cpus=$OPTARG ;; n) runs=$OPTARG ;; o) out=$OPTARG ;;
    *) sed -n 2,13p "$0"; exit 2 ;;
  esac
done
. bench/game_session.sh

mkdir -p "$out"; : > "$log"   # read before the game opens it
start_game
wait_for 0 "screen FlashingState" 30 || { echo "the flashing-lights notice did not come" >&2; exit 1; }
sleep 1; press Return
wait_for "$at" "screen TitleState" 10 || { echo "the title did not come after the notice" >&2; exit 1; }
sleep 1
kill "$game_pid"; wait "$game_pid" 2>/dev/null || true
game_pid=

for i in $(seq "$runs"); do
  HOME=$out/home KELVOR_STARTUP_TIME=1 KELVOR_STARTUP_TRACE=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
    taskset -c "$cpus" "$game" > "$out/start$i.log" 2>&1 || true
done

python3 - "$out" "$runs" <<'EOF'
import sys, statistics
out, runs = sys.argv[1], int(sys.argv[2])
traces, totals = [], []
for i in range(1, runs + 1):
    steps, total = [], None
    for line in open(f"{out}/start{i}.log"):
        parts = line.split(maxsplit=2)
        if parts[:1] == ["startup_step"] and len(parts) == 3:
            steps.append((parts[2].strip(), float(parts[1])))
        elif parts[:1] == ["startup_seconds"]:
            total = float(parts[1])
    if total is not None:
        traces.append(steps)
        totals.append(total)
if not traces:
    sys.exit("no start reached its first screen: see " + out)
names = [n for n, _ in traces[0]]
print(f"starts {len(traces)}; to the first drawn frame, s: median {statistics.median(totals):.3f} "
      f"min {min(totals):.3f} max {max(totals):.3f}")
print(f"{'step reached':40s} {'at (median s)':>14s} {'since last (median ms)':>23s}")
for k, name in enumerate(names):
    at = [t[k][1] for t in traces if len(t) > k and t[k][0] == name]
    gap = [(t[k][1] - (t[k - 1][1] if k else 0.0)) * 1000 for t in traces if len(t) > k and t[k][0] == name]
    print(f"{name:40s} {statistics.median(at):14.4f} {statistics.median(gap):23.1f}")
EOF
echo "out: $out"
