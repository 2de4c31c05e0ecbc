#!/bin/bash
# Times the main menu in the real game, in a real X window on a virtual screen, then, in the same
# run, a song of the default content in bot play, so the two frames are measured side by side on
# the same cores: the frame interval's and the frame work's median and 99th percentile of each.
#
#   bench/main_menu.sh [-c CPUS] [-t SECONDS] [-n] [-s SONG_INDEX] [-d DIFFICULTY_STEPS] [-o OUT_DIR]
#
# CPUS is a taskset list (default 0,1: the game, Xvfb and the rasteriser alike). The menu is timed
# for SECONDS (default 20) with the pointer over the free play button (its arrow shown), from 2 s
# after the menu's screen began. -n stops after the menu; otherwise free play opens from the menu
# and plays SONG_INDEX (default 3, the densest chart) on DIFFICULTY_STEPS right of Normal (default
# 1: Hard), as bench/play_song.sh does. PERF=1 records a profile of the menu's frames (every thread
# of the game) into OUT_DIR/perf.data.
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/session_options.sh 14 "$@"
. bench/game_session.sh
start_game
to_mainmenu || exit 1
xdotool mousemove 814 236            # over the free play button: its arrow shows
sleep 1
mark menu
perf_start
sleep "$secs"
end_timed menu
if [[ -z $only ]]; then
  menu_song_round "$song" "$diff" || exit 1
fi
echo "out: $out"
