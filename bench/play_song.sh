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
play_song_round "$song" "$diff" "$wait"
python3 bench/frame_summary.py "$log" "$out/marks" song after 3000 song
echo "song rss_mb free play before $rss_before after $rss_after"
echo "out: $out"
