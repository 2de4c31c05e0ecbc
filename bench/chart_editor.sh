#!/bin/bash
# Plays a chart in the real chart editor, in a real X window on a virtual screen, with the
# waveform on as the editor opens, and summarises the game's own frame log: the work of the
# frame that opens the editor (its creation: the tracks decoded, the grid built), then, from Space starting the
# song at a section start, SECONDS of play: frames over 33 ms after the first second, the
# interval's median and 99th percentile, the slowest frames and when they came; then a play-test
# of the section and back, and the work of the editor's opening frame that time.
#
#   bench/chart_editor.sh [-c CPUS] [-s SONG_INDEX] [-d DIFFICULTY_STEPS] [-k SECTIONS] [-t SECONDS] [-p] [-o OUT_DIR]
#
# CPUS is a taskset list (default 0,1: two cores for the game, Xvfb and the rasteriser alike).
# SONG_INDEX counts down from the top of the free play list (default 3, the largest chart);
# DIFFICULTY_STEPS presses right from Normal (default 1: Hard); SECTIONS pages forward before
# playing (default 0: the chart's first section); SECONDS is the length of play (default 25).
# Free play opens the editor on the chosen chart (Shift and Enter), or with -p the song starts
# and its chart key (7) opens the editor 3 s in. The save starts holding only
# the editor's waveform option, so the waveform is drawn from the editor's first frame on.
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=0,1 song=3 diff=1 pages=0 play=25 from_play= out=$(mktemp -d)
while getopts c:s:d:k:t:po: opt; do
  case $opt in
    c) cpus=$OPTARG ;; s) song=$OPTARG ;; d) diff=$OPTARG ;; k) pages=$OPTARG ;; t) play=$OPTARG ;;
    p) from_play=1 ;; o) out=$OPTARG ;;
    *) sed -n 2,17p "$0"; exit 2 ;;
  esac
done
. bench/game_session.sh
# The game's save slot, in the serialised form the game reads: one record, the waveform on.
save_dir=$out/home/.local/share/Brasshound/Kelvor/brasshound42
mkdir -p "$save_dir"
printf 'oy14:chart_waveformtg' > "$save_dir/kelvor.sol"
start_game
to_freeplay
for _ in $(seq "$song"); do press Down; sleep 0.3; done
for _ in $(seq "$diff"); do press Right; sleep 0.3; done
if [[ -n $from_play ]]; then
  since=$(lines); press Return
  wait_for "$since" "screen PlayState" 30 || { echo "the song did not start" >&2; exit 1; }
  sleep 3
  mark open; since=$(lines); press 7
else
  mark open; since=$(lines)
  xdotool keydown Shift_L; sleep 0.2; xdotool key Return; sleep 0.2; xdotool keyup Shift_L
fi
wait_for "$since" "screen ChartingState" 30 || { echo "the chart editor did not open" >&2; exit 1; }
sleep 4                              # past the editor's opening
xdotool mousemove 1279 719
for _ in $(seq "$pages"); do press d; sleep 0.5; done
sleep 1
mark play
perf_start                           # PERF=1: a profile of the play into OUT_DIR/perf.data
press space                          # the song starts at the section's start
sleep "$play"
mark stop
perf_stop
press space
shot editor
# A play-test of the section and back (Escape, Escape): the editor is made anew.
mark retest; since=$(lines)
press Escape
wait_for "$since" "screen EditorPlayState" 10 && { sleep 3; since=$(lines); press Escape; } &&
  wait_for "$since" "screen ChartingState" 10 && sleep 2 || echo "the play-test did not go and come back" >&2
sleep 0.5

python3 - "$log" "$out/marks" "$play" <<'EOF'
import sys
sys.path.insert(0, "bench")
from frame_summary import print_spread
log, marks, play = sys.argv[1], sys.argv[2], float(sys.argv[3])
rows, screens = [], []
for l in open(log):
    f = l.split()
    if f[0] == "frame": rows.append(f)
    elif f[0] == "screen": screens.append((len(rows), f[1]))
m = dict((l.split()[1], int(l.split()[2])) for l in open(marks))
iv = lambda r: float(r[1])
# The editor's opening: the work of the frame that made it (the screen line comes before it).
opened = next(n for n, s in screens if s == "ChartingState" and n >= m["open"])
if opened < len(rows): print(f"editor opening frame work_ms {float(rows[opened][2]):.1f}")
again = [n for n, s in screens if s == "ChartingState" and n >= m.get("retest", len(rows))]
if again and again[0] < len(rows):
    print(f"editor opening after a play-test work_ms {float(rows[again[0]][2]):.1f}")
song = rows[m["play"]:m["stop"]]
t, late, kept = 0.0, [], []
for r in song:
    t += iv(r)
    if t > 1000:
        kept.append(r)
        if iv(r) > 33: late.append((t, iv(r), float(r[2])))
print(f"frames {len(kept)} over {t / 1000:.1f} s of play (the first second left out)")
print_spread("", [iv(r) for r in kept], [float(r[2]) for r in kept])
print(f"frames over 33 ms after the first second: {len(late)}")
for at, i, k in late: print(f"  at {at / 1000:.2f} s: interval {i:.1f} work {k:.1f}")
EOF
echo "out: $out"
