#!/usr/bin/env bash
# Start-up, Tab and F1 as a player sees them: the window, the Home page, the title, the Scores screen.
source "$(dirname "$0")/lib.sh"
e2e_begin home
e2e_start_x 1280x800
e2e_start_audio
require "the program starts and maps its main window" e2e_start_game

# The first paint comes after the map; poll until the Home page's panel is there.
home_painted() { shot start && locate_view start && is_home start; }
require "the Home page is painted" poll 10 home_painted
window_geometry "$GAME_WIN"
log "window ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}; view ${VIEW_W}x${VIEW_H} at y $VIEW_Y; unit $U"
check "the window covers the screen" test "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,$SCREEN_W,$SCREEN_H"
check "the view fills the window below the menu bar" test $((VIEW_Y > 0 && VIEW_Y < 60 && VIEW_W == WIN_W)) = 1
check "the view's bottom row is black to the window's edge" \
  test "$(vpixel start $((VIEW_W / 2)) $((VIEW_H - 1)))" = "$BLACK"
check "the beige panel has a red outline at its left edge" \
  test "$(vpixel start "$HOME_FRAME_L" $((HOME_FRAME_T + 20)))" = "$RED"
check "the panel holds black help text" \
  test "$(count_colour start $((HOME_FRAME_L + 4)) $((HOME_FRAME_T + 4)) $((HOME_FRAME_R - 4)) $((HOME_FRAME_T + 60)) "$BLACK")" -gt 200
band_a=$(name_band_yellow start)
check "the name band shows the player's name in yellow" test "$band_a" -gt 10

t=$(title)
log "title: $t"
title_re='^RETRAX.* -- ([0-9]{2})/([0-9]{2})/([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2}) -- Version ZU604  ~~~~~  Active Player:  A$'
check "the title has the banner, date and time, ZU604 and player A" eval '[[ $t =~ $title_re ]]'
check "the title's date and time are now" \
  test "${BASH_REMATCH[3]}${BASH_REMATCH[1]}${BASH_REMATCH[2]}" = "$(date +%y%m%d)"
check "WM_NAME carries the same title" test "$(xdotool getwindowname "$GAME_WIN")" = "$t"

# Tab: player B in the title and the name band.
key Tab
check "Tab puts player B in the title" poll 15 eval '[[ $(title) == *"Active Player:  B" ]]'
band_changed() { shot tab && [[ $(region_digest tab 0 0 "$VIEW_W" "$NAME_BAND_B") != "$(region_digest start 0 0 "$VIEW_W" "$NAME_BAND_B")" ]]; }
check "Tab repaints the name band" poll 15 band_changed
check "the name band still shows a yellow name" test "$(name_band_yellow tab)" -gt 10
check "the help panel is unchanged by Tab" test "$(region_digest tab 0 "$NAME_BAND_B" "$VIEW_W" "$VIEW_H")" = \
  "$(region_digest start 0 "$NAME_BAND_B" "$VIEW_W" "$VIEW_H")"

# F1: the Scores screen; F1 again: back to the Home page, still player B.
key F1
scores_shown() { shot scores && is_scores scores; }
check "F1 shows the pale pink Scores screen" poll 15 scores_shown
key F1
home_again() { shot home2 && is_home home2; }
check "F1 again returns to the Home page" poll 15 home_again
check "the Home page after F1 is the one left" test "$(region_digest home2 0 0 "$VIEW_W" "$VIEW_H")" = \
  "$(region_digest tab 0 0 "$VIEW_W" "$VIEW_H")"
key Tab
check "Tab again gives player A back" poll 15 eval '[[ $(title) == *"Active Player:  A" ]]'

chord Alt f
key x
check "File > Exit ends the program" wait_game_exit 5
check "exit status 0" test "${GAME_EXIT:-x}" = 0
