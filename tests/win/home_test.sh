#!/usr/bin/env bash
# retrax.exe under Wine as a player starts it: the maximised window, the Home page, the title, Tab, F1 and
# back, the menus' enable rules, About, and File > Exit.
source "$(dirname "$0")/lib.sh"
win_begin win_home
e2e_start_x 1280x800
e2e_start_audio
win_start

check "the window covers the screen" test "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,$SCREEN_W,$SCREEN_H"
check "the view fills the window below the caption and the menu bar" test $((VIEW_Y > 20 && VIEW_Y < 80)) = 1
check "the view's bottom row is black to the window's edge" \
  test "$(vpixel home $((VIEW_W / 2)) $((VIEW_H - 1)))" = "$BLACK"
check "the beige panel has a red outline at its left edge" \
  test "$(vpixel home "$HOME_FRAME_L" $((HOME_FRAME_T + 20)))" = "$RED"
check "the panel holds black help text" \
  test "$(count_colour home $((HOME_FRAME_L + 4)) $((HOME_FRAME_T + 4)) $((HOME_FRAME_R - 4)) $((HOME_FRAME_T + 60)) "$BLACK")" -gt 200
check "the name band shows the player's name in yellow" test "$(name_band_yellow home)" -gt 10

t=$(title)
log "title: $t"
title_re='^RETRAX, the Retracing Challenge -- ([0-9]{2})/([0-9]{2})/([0-9]{2}) [0-9]{2}:[0-9]{2}:[0-9]{2} -- Version ZU604  ~~~~~  Active Player:  A$'
check "the title has the banner, date and time, ZU604 and player A" eval '[[ $t =~ $title_re ]]'

key Tab
check "Tab puts player B in the title" poll 15 eval '[[ $(title) == *"Active Player:  B" ]]'
key F1
scores_shown() { shot scores && is_scores scores; }
check "F1 shows the pale pink Scores screen" poll 15 scores_shown
key F1
home_again() { shot home2 && is_home home2; }
check "F1 again returns to the Home page" poll 15 home_again
check "the Home page after F1 is the one left, but for the name band" \
  test "$(region_digest home2 0 "$NAME_BAND_B" "$VIEW_W" "$VIEW_H")" = "$(region_digest home 0 "$NAME_BAND_B" "$VIEW_W" "$VIEW_H")"
key Tab
check "Tab again gives player A back" poll 15 eval '[[ $(title) == *"Active Player:  A" ]]'

# ---- the menus' enable rules: each popup's lines, black where enabled, grey where not ----------------------
# menu_shows BASE NAME EXPECTED...: the popup opened last, found by comparing its shot with the shot BASE.
menu_shows() {
  local base=$1 name=$2 box got
  shift 2
  shot "$name" || return 1
  box=$(popup_box "$base" "$name")
  [[ -n $box ]] || return 1
  got=$(menu_lines "$name" $box | tr '\n' ' ')
  log "$name: $got"
  [[ "$got" == "$* " ]]
}
shot base
chord Alt f
check "File: the three print items are disabled, Exit is enabled" poll 20 menu_shows base file grey grey grey black
key Escape Escape
key F10 Right Down
check "Game Difficulty on the Home page, Easy chosen: all but Easy are enabled" \
  poll 20 menu_shows base difficulty grey black black black
key Escape Escape
# Medium through the menu (a disabled item can be walked over, not chosen): then only Medium is disabled.
key F10 Right Down Down Return
sleep 1
key F10 Right Down
check "after choosing Medium, only Medium is disabled" poll 20 menu_shows base medium black grey black black
key Escape Escape
key F1
check "F1 shows the Scores screen again" poll 15 scores_shown
shot scores_base
key F10 Right Down
check "on the Scores screen every difficulty is disabled" poll 20 menu_shows scores_base difficulty_scores grey grey grey grey
key Escape Escape
key F1
check "and back to the Home page" poll 15 home_again

# ---- About -------------------------------------------------------------------------------------------------
key F10 Right Right Down Return
about_open() { win_window '^About RETRAX$'; }
check "Help > About RETRAX... opens the About box" poll 15 about_open
key Return
check "Enter closes it" poll 15 bash -c '! xdotool search --onlyvisible --name "^About RETRAX$" >/dev/null 2>&1'
check "the program is still running" game_alive

chord Alt f
key x
check "File > Exit ends the program" wait_game_exit 10
check "exit status 0" test "${GAME_EXIT:-x}" = 0
