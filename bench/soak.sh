#!/bin/bash
# Plays songs of the default content in the real game for a while, on a virtual screen, driven by
# keys as bench/play_song.sh does, and follows the game's resident memory across songs. Rounds
# take turns, each on the next song of the free play list (Hard):
#   played     bot play on, the song runs to its end and the game returns to free play;
#   restarted  bot play on, the pause menu restarts the song part way in, then leaves to free play;
#   lost       bot play off and no keys: the player dies, game over, retry, dies again, back.
# The RSS is logged at the end of each song (back in free play, at the restart, at the game
# over) to OUT_DIR/soak.log; at the close it prints the reading at the end of the first song and
# the one at the end, back in free play.
#
#   bench/soak.sh [-c CPUS] [-m MINUTES] [-o OUT_DIR]
#
# CPUS is a taskset list (default 2,3); MINUTES the length of the run (default 15): the round
# under way when it is over is finished, then the game is left in free play.
# Needs the build (./scripts/build.sh), xvfb and xdotool (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=2,3 minutes=15 out=$(mktemp -d)
while getopts c:m:o: opt; do
  case $opt in
    c) cpus=$OPTARG ;; m) minutes=$OPTARG ;; o) out=$OPTARG ;;
    *) sed -n 2,16p "$0"; exit 2 ;;
  esac
done
. bench/game_session.sh
trap 'echo "stopped at line $LINENO" >&2' ERR
start_game
to_freeplay
press Right; sleep 0.3              # Hard
botplay=0
began=$SECONDS
readings=$out/soak.log
: > "$readings"

# One reading: seconds into the run, the round, what just ended, the RSS.
reading() {
  local r; r=$(rss)
  echo "t $((SECONDS - began)) round $round $1 rss_mb $r" | tee -a "$readings"
}
# Waits for a line of the frame log after line $since, else shows where the game is and stops.
expect() {
  wait_for "$since" "$1" "$2" && { since=$at; return 0; }
  shot "lost_track_round$round"
  echo "round $round: no \"$1\" within $2 s (screen in $out/lost_track_round$round.png)" >&2
  exit 1
}
want_botplay() {
  [[ $botplay == "$1" ]] && return 0
  toggle_botplay || { shot "changers_round$round"; echo "round $round: the gameplay changers did not open" >&2; exit 1; }
  botplay=$1
}
pause_menu() {                      # opens the pause menu and picks row $1 (0: Resume)
  press Return; expect "substate PauseSubState" 5; sleep 1
  for _ in $(seq "$1"); do press Down; sleep 0.3; done
  press Return
}
start_song() { since=$(lines); press Return; expect "screen PlayState" 30; }

round=0
while (( SECONDS - began < minutes * 60 )); do
  case $((round % 3)) in
    0)  want_botplay 1; start_song
        expect "screen FreeplayState" 150; sleep 5
        reading "played_to_the_end" ;;
    1)  want_botplay 1; start_song; sleep 20
        pause_menu 1; expect "screen PlayState" 10; sleep 3     # Restart Song
        reading "restarted"
        sleep 17; pause_menu 3; expect "screen FreeplayState" 10; sleep 5   # Exit to menu
        reading "left_to_free_play" ;;
    2)  want_botplay 0; start_song
        expect "substate GameOverSubstate" 120; sleep 3
        reading "lost"
        press Return; expect "screen PlayState" 15                 # retry
        expect "substate GameOverSubstate" 120; sleep 3
        reading "lost_again"
        press Escape; expect "screen FreeplayState" 15; sleep 5
        reading "left_to_free_play" ;;
  esac
  round=$((round + 1))
  press Down; sleep 1                # another song
done

first=$(awk 'NR == 1 {print $NF}' "$readings")
last=$(awk 'END {print $NF}' "$readings")
peak=$(awk '$NF > m {m = $NF} END {print m}' "$readings")
echo "rounds $round minutes $(( (SECONDS - began) / 60 )) readings $(wc -l < "$readings")"
echo "rss_mb end of first song $first end $last highest reading $peak change $(awk -v a="$first" -v b="$last" 'BEGIN {printf "%+.1f", b - a}')"
echo "out: $out"
