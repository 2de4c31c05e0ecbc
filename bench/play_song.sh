#!/bin/bash
# Plays a song of the default content in the real game, in a real X window on a virtual screen,
# driven by keys (bot play, so nobody needs to hit the notes), and summarises the game's own frame
# log: frame interval median and 99th percentile over the song, and the resident memory in free
# play before the song and after it ended.
#
#   bench/play_song.sh [-c CPUS] [-s SONG_INDEX] [-d DIFFICULTY_STEPS] [-w SECONDS] [-o OUT_DIR]
#
# CPUS is a taskset list (default 0,1: two cores for the game, Xvfb and the rasteriser alike).
# SONG_INDEX counts down from the top of the free play list (default 3, the densest chart);
# DIFFICULTY_STEPS presses right from Normal (default 1: Hard); SECONDS waits for the song to end
# and the game to return to free play (default 70).
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
game_pid= cpus=0,1 song=3 diff=1 wait=70 out=$(mktemp -d)
while getopts c:s:d:w:o: opt; do
  case $opt in
    c) cpus=$OPTARG ;; s) song=$OPTARG ;; d) diff=$OPTARG ;; w) wait=$OPTARG ;; o) out=$OPTARG ;;
    *) sed -n 2,10p "$0"; exit 2 ;;
  esac
done
mkdir -p "$out/home"
game=$PWD/build/kelvor
log=$out/frames.log

# The server picks a free display itself, so runs side by side never share one.
taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$out/display" >/dev/null 2>&1 & xvfb=$!
trap 'kill $game_pid $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$out/display")

HOME=$out/home KELVOR_FRAME_LOG=$log ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
  taskset -c "$cpus" "$game" > "$out/game.log" 2>&1 & game_pid=$!

press() { xdotool key --delay 60 "$@"; [[ -z "${SHOTS:-}" ]] || { sleep 0.5; import -window root "$out/step$((++step)).png"; }; }
step=0
mark() { echo "mark $1 $(wc -l < "$log")" >> "$out/marks"; }
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status"; }

xdotool mousemove 1279 719        # out of the menus' way
sleep 3; press Escape              # the first start's flashing-lights notice
sleep 3; press Return; sleep 2; press Return; sleep 4     # title: skip the intro, confirm
xdotool mousemove 814 236; sleep 1; xdotool click 1; sleep 4   # main menu: free play
xdotool mousemove 1279 719
for _ in $(seq "$song"); do press Down; sleep 0.3; done
for _ in $(seq "$diff"); do press Right; sleep 0.3; done
press Control_L; sleep 1.5         # gameplay changers: bot play on
for _ in 1 2 3 4 5; do press Down; sleep 0.2; done
press Return; sleep 0.5; press BackSpace; sleep 1.5
rss_before=$(rss)
mark song
press Return                        # the song starts
# The song ends by itself and the game returns to free play.
sleep 20; import -window root "$out/song.png" 2>/dev/null || true
sleep $((wait > 20 ? wait - 20 : 0))
mark after
sleep 5
rss_after=$(rss)
import -window root "$out/after.png" 2>/dev/null || true

python3 - "$log" "$out/marks" "$rss_before" "$rss_after" <<'EOF'
import sys, statistics
log, marks, before, after = sys.argv[1:5]
rows = [l.split() for l in open(log) if l.startswith("frame ")]
m = dict((l.split()[1], int(l.split()[2])) for l in open(marks))
song = rows[m["song"]:m["after"]]
# The first three seconds after Enter are free play's fade and the song's loading: left out.
skipped = 0.0
while song and skipped < 3000:
    skipped += float(song[0][1])
    song = song[1:]
iv = sorted(float(r[1]) for r in song)
work = sorted(float(r[2]) for r in song)
pct = lambda v, p: v[min(len(v) - 1, int(p * len(v)))]
print(f"frames {len(iv)}")
print(f"interval_ms median {statistics.median(iv):.2f} p99 {pct(iv, 0.99):.2f} max {iv[-1]:.2f}")
print(f"work_ms median {statistics.median(work):.2f} p99 {pct(work, 0.99):.2f}")
rss = [float(r[3]) for r in song]
print(f"rss_mb free play before {before} song peak {max(rss):.1f} free play after {after}")
EOF
echo "out: $out"
