# Sourced by the scripts that drive the real game: a virtual screen, the game on it with its
# frame log, keys through xdotool and the game's resident memory. The caller sets `cpus` and
# `out` and cds into the checkout first.

# KELVOR_GAME: another build's game (its libraries beside it) to compare with.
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

# From the first start to free play: the flashing-lights notice, the title, the main menu.
to_freeplay() {
  xdotool mousemove 1279 719        # out of the menus' way
  sleep 3; press Escape              # the first start's flashing-lights notice
  sleep 3; press Return; sleep 2; press Return; sleep 4     # title: skip the intro, confirm
  local since tries=3; since=$(lines)
  # Main menu: free play. A click while the menu still slides in is lost: clicked again.
  until xdotool mousemove 814 236; sleep 1; xdotool click 1; xdotool mousemove 1279 719
        wait_for "$since" "screen FreeplayState" 8; do
    (( --tries > 0 )) || { echo "free play did not open" >&2; return 1; }
  done
  wait_for "$at" "substate none" 5 || true; sleep 1               # past its opening fade
}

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
