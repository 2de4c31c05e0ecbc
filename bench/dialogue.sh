#!/bin/bash
# Times the tutorial's opening dialogue in story mode in the real game, in a real X window on a
# virtual screen, then, in the same run, a song of the default content in bot play, so the
# dialogue's frames and a song's are measured side by side on the same cores: the frame
# interval's and the frame work's median and 99th percentile of each.
#
#   bench/dialogue.sh [-c CPUS] [-t SECONDS] [-n] [-s SONG_INDEX] [-d DIFFICULTY_STEPS] [-o OUT_DIR]
#
# CPUS is a taskset list (default 0,1: the game, Xvfb and the rasteriser alike). Story mode opens
# from the main menu on its first week (the tutorial); the dialogue is timed for SECONDS (default
# 20) from 1 s after the song's screen faded in: its four lines, each shown for a quarter of that
# (typed, then held), Enter moving on to the next. -n stops after the dialogue; otherwise the last
# Enter closes it, the song is left from the pause menu, and free play opens from the main menu and
# plays SONG_INDEX (default 3, the densest chart) on DIFFICULTY_STEPS right of Normal (default 1:
# Hard), as bench/play_song.sh does. PERF=1 records a profile of the dialogue's frames (every thread
# of the game) into OUT_DIR/perf.data.
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/session_options.sh 17 "$@"
. bench/game_session.sh
start_game
to_mainmenu || exit 1
menu_to_story || exit 1
since=$(lines)
press Return                         # the tutorial's week
wait_for "$since" "screen PlayState" 30 || { echo "the tutorial did not start" >&2; exit 1; }
wait_for "$at" "substate none" 15 || true; sleep 1                # past the loading frames and the fade
mark dialogue
perf_start
line=$(awk -v s="$secs" 'BEGIN { print s / 4 }')
for _ in 1 2 3; do sleep "$line"; press Return; done
sleep "$line"
end_timed dialogue
if [[ -z $only ]]; then
  press Return                       # the last line: the dialogue closes, the count-in starts
  sleep 3
  since=$(lines)
  press Return                       # paused; up from Resume to the last row, "Exit to menu"
  wait_for "$since" "substate PauseSubState" 5 || { echo "the pause menu did not open" >&2; exit 1; }
  sleep 1; press Up; sleep 0.3; press Return
  wait_for "$since" "screen StoryMenuState" 15 || { echo "the story menu did not come back" >&2; exit 1; }
  sleep 1; since=$(lines); press Escape
  wait_for "$since" "screen MainMenuState" 10 || { echo "the main menu did not come back" >&2; exit 1; }
  sleep 2                            # past its opening wipe
  menu_song_round "$song" "$diff" || exit 1
fi
echo "out: $out"
