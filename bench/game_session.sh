# Sourced by the scripts that drive the real game: a virtual screen, the game on it with its
# frame log, keys through xdotool and the game's resident memory. The caller sets `cpus` and
# `out` and cds into the checkout first.

# KELVOR_GAME runs another build's program (an installed game root, say, to compare two trees).
game=${KELVOR_GAME:-$PWD/build/kelvor}
log=$out/frames.log
step=0

# Xvfb on a free display, then the game on it (its own home, so the save starts empty).
start_game() {
  mkdir -p "$out/home"
  game_pid=
  # The server picks a free display itself, so runs side by side never share one.
  taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$out/display" >/dev/null 2>&1 & xvfb=$!
  trap 'kill $game_pid $xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$out/display")
  HOME=$out/home KELVOR_FRAME_LOG=$log ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
    taskset -c "$cpus" "$game" > "$out/game.log" 2>&1 & game_pid=$!
}

press() { xdotool key --delay 60 "$@"; [[ -z "${SHOTS:-}" ]] || { sleep 0.5; shot "step$((++step))"; }; }
shot() { import -window root "$out/$1.png" 2>/dev/null || true; }
# The frame count so far, under a name (the log also holds screen lines: frames only are counted).
mark() { echo "mark $1 $(grep -c '^frame ' "$log")" >> "$out/marks"; }
lines() { wc -l < "$log"; }
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status"; }
# Waits until the frame log, past its first $1 lines, shows the line $2 ("screen FreeplayState",
# "substate GameOverSubstate"); gives up after $3 seconds. True when it came, with its line number
# in $at (the place to wait on from for what follows it).
wait_for() {
  local since=$1 want=$2 left=$(( $3 * 10 )) n
  while (( left-- > 0 )); do
    n=$(awk -v n="$since" -v w="$want" 'NR > n && $0 == w { print NR; exit }' "$log")
    [[ -n $n ]] && { at=$n; return 0; }
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# From the first start to the main menu: the flashing-lights notice, the title (intro skipped,
# confirmed); true once the menu's screen line came.
to_mainmenu() {
  local since
  xdotool mousemove 1279 719        # out of the menus' way
  sleep 3; press Escape              # the first start's flashing-lights notice
  sleep 3; since=$(lines); press Return; sleep 2; press Return
  wait_for "$since" "screen MainMenuState" 10 || { echo "the main menu did not open" >&2; return 1; }
  sleep 2                            # past its opening wipe
}

# From the main menu to the screen $3 through the button at ($1, $2), clicked; $4 names it in
# the error. A click while the menu still slides in is lost: clicked again.
menu_open() {
  local since tries=3; since=$(lines)
  until xdotool mousemove "$1" "$2"; sleep 1; xdotool click 1; xdotool mousemove 1279 719
        wait_for "$since" "screen $3" 8; do
    (( --tries > 0 )) || { echo "$4 did not open" >&2; return 1; }
  done
}

# From the main menu to free play (its button clicked).
menu_to_freeplay() {
  menu_open 814 236 FreeplayState "free play" || return 1
  wait_for "$at" "substate none" 5 || true; sleep 1               # past its opening fade
}

# From the main menu to the story menu (its button clicked).
menu_to_story() { menu_open 814 128 StoryMenuState "the story menu" && sleep 1; }

# PERF=1: perf_start records a profile of the game (every thread, timed with the frame log's
# clock) into $out/perf.data until perf_stop.
perf_start() {
  [[ -z "${PERF:-}" ]] || { perf record -q -k CLOCK_MONOTONIC -F 997 --call-graph dwarf,16384 -p "$game_pid" \
                              -o "$out/perf.data" 2>"$out/perf.log" & perf_pid=$!; sleep 0.5; }
}
perf_stop() { [[ -z "${PERF:-}" ]] || { kill -INT "$perf_pid"; wait "$perf_pid" || true; }; }

# Ends a stretch timed from `mark NAME` and perf_start: the profile, the end mark, a screenshot
# and the summary of its frames under NAME.
end_timed() {
  perf_stop
  mark "$1_end"
  shot "$1"
  python3 bench/frame_summary.py "$log" "$out/marks" "$1" "$1_end" 0 "$1"
}

# From the first start to free play, through the main menu.
to_freeplay() { to_mainmenu && menu_to_freeplay; }

# Free play's gameplay changers: the bot play row switched (on when it was off, and back). The
# rows are walked only once the menu is open (the frame log says so), or they would move free
# play's own list; false when it did not open.
toggle_botplay() {
  local since; since=$(lines)
  press Control_L
  wait_for "$since" "substate GameplayChangersSubstate" 5 || return 1
  sleep 1
  for _ in 1 2 3 4 5; do press Down; sleep 0.2; done
  press Return; sleep 0.5; press BackSpace
  wait_for "$at" "substate none" 5 || true; sleep 1
}

# In free play: down SONG rows, right DIFF steps, bot play on, then the song played to its end
# (at most WAIT seconds) and 5 s of free play after it. The frames between the marks "song" and
# "after" are the song's (its first three seconds are free play's fade and the loading); free
# play's resident memory before and after is left in rss_before and rss_after.
play_song_round() {
  local since
  for _ in $(seq "$1"); do press Down; sleep 0.3; done
  for _ in $(seq "$2"); do press Right; sleep 0.3; done
  toggle_botplay || { echo "the gameplay changers did not open" >&2; return 1; }   # bot play on
  rss_before=$(rss)
  mark song
  since=$(lines)
  press Return                        # the song starts
  # The song ends by itself and the game returns to free play.
  sleep 20; shot song
  wait_for "$since" "screen FreeplayState" $(($3 > 20 ? $3 - 20 : 1)) || echo "free play did not come back within $3 s"
  mark after
  # A lost key can leave bot play off: the song is then lost and its frames are not the song's.
  if awk -v n="$since" 'NR > n && $0 == "substate GameOverSubstate" { f = 1 } END { exit !f }' "$log"; then
    echo "the song was lost (bot play was not on): these figures are not the song's" >&2
  fi
  sleep 5
  rss_after=$(rss)
  shot after
}

# From the main menu: free play opened, then play_song_round on SONG and DIFF (WAIT s at most,
# default 90) and the song's frames summarised under "song".
menu_song_round() {
  menu_to_freeplay || return 1
  play_song_round "$1" "$2" "${3:-90}"
  python3 bench/frame_summary.py "$log" "$out/marks" song after 3000 song
}
