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
# DIFFICULTY_STEPS presses right from Normal (default 1: Hard); SECONDS is the most to wait for the
# song to end and the game to return to free play (default 90); the "after" reading is taken 5 s
# after free play's screen began, as the frame log tells.
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=0,1 song=3 diff=1 wait=90 out=$(mktemp -d)
while getopts c:s:d:w:o: opt; do
  case $opt in
    c) cpus=$OPTARG ;; s) song=$OPTARG ;; d) diff=$OPTARG ;; w) wait=$OPTARG ;; o) out=$OPTARG ;;
    *) sed -n 2,10p "$0"; exit 2 ;;
  esac
done
. bench/game_session.sh
start_game
to_freeplay
for _ in $(seq "$song"); do press Down; sleep 0.3; done
for _ in $(seq "$diff"); do press Right; sleep 0.3; done
toggle_botplay || { echo "the gameplay changers did not open" >&2; exit 1; }   # bot play on
rss_before=$(rss)
mark song
since=$(lines)
press Return                        # the song starts
# The song ends by itself and the game returns to free play; the reading waits for that screen
# (at most SECONDS), then 5 s more.
sleep 20; shot song
wait_for "$since" "screen FreeplayState" $((wait > 20 ? wait - 20 : 1)) || echo "free play did not come back within ${wait} s"
mark after
# A lost key can leave bot play off: the song is then lost and its frames are not the song's.
if awk -v n="$since" 'NR > n && $0 == "substate GameOverSubstate" { f = 1 } END { exit !f }' "$log"; then
  echo "the song was lost (bot play was not on): these figures are not the song's" >&2
fi
sleep 5
rss_after=$(rss)
shot after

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
