#!/usr/bin/env bash
# Closing the program the player's ways: File > Exit with the mouse, Alt+F then x, and Alt+F4; each ends it
# with status 0. There is no window manager here, so Alt+F4 is the program's own to handle.
source "$(dirname "$0")/lib.sh"
e2e_begin exit
e2e_start_x 1280x800
e2e_start_audio

start() {
  e2e_start_game || return 1
  home_painted() { shot home && locate_view home && is_home home; }
  poll 10 home_painted
}

menu_popup() {
  local w
  for w in $(xdotool search --all --pid "$GAME_PID" --onlyvisible --name '' 2>/dev/null); do
    [[ $w == "$GAME_WIN" ]] && continue
    window_geometry "$w" && ((WIN_Y < 60 && WIN_H > 40)) && return 0
  done
  return 1
}

require "the program starts" start
click_screen 20 $((VIEW_Y / 2))
check "a click on File opens its menu" poll 15 menu_popup
key x
check "Exit from the clicked menu ends the program" wait_game_exit 15
check "exit status 0 after File > Exit" test "${GAME_EXIT:-x}" = 0

require "the program starts again" start
chord Alt f
check "Alt+F opens the File menu" poll 15 menu_popup
key x
check "Alt+F, x ends the program" wait_game_exit 15
check "exit status 0 after Alt+F, x" test "${GAME_EXIT:-x}" = 0

require "the program starts a third time" start
key End
sleep 0.3
chord Alt F4
check "Alt+F4 ends the program, also in a round" wait_game_exit 15
check "exit status 0 after Alt+F4" test "${GAME_EXIT:-x}" = 0
