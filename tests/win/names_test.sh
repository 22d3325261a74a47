#!/usr/bin/env bash
# The player names dialog under Wine: where it opens, the 20-character limit, Enter and Escape, empty and
# unusual names shown as typed in the title and the name band, the second box, and the focus coming back.
source "$(dirname "$0")/lib.sh"
win_begin win_names
e2e_start_x 1280x800
e2e_start_audio
win_start

DIALOG_TITLE='Change Player Name(s)'
find_dialog() { win_window '^Change Player Name' && DIALOG=$DIALOG_WIN; }
dialog_gone() { ! find_dialog; }

# open_dialog: a click on the Home page; waits for the dialog.
open_dialog() {
  click $((VIEW_W / 2)) $((VIEW_H / 2))
  poll 15 find_dialog || return 1
  sleep 0.3
}

accept() {
  key Return
  poll 15 dialog_gone
}

title_name() { local t; t=$(title) && printf '%s' "${t#*Active Player:  }"; }

require "a click on the Home page opens the dialog" open_dialog
check "the dialog's caption" test "$(title "$DIALOG")" = "$DIALOG_TITLE"
check "the dialog has the keyboard focus in the first box" test "$(xdotool getwindowfocus)" = "$DIALOG"
window_geometry "$DIALOG"
log "dialog ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}; the view is ${VIEW_W}x${VIEW_H}"
check "the dialog's right edge is at the client width" test $((WIN_X + WIN_W)) = "$VIEW_W"
# 40 pixels below the client height would be below the screen's edge: it stops there, buttons reachable.
check "the dialog's bottom edge is 40 pixels below the client height, or at the screen's edge" \
  test $((WIN_Y + WIN_H)) = $((VIEW_H + 40 < SCREEN_H ? VIEW_H + 40 : SCREEN_H))

# More than 20 characters: the box keeps 20; Enter renames.
replace_name "abcdefghijklmnopqrstuvwxyz"
require "Enter closes the dialog" accept
check "the title shows the first 20 characters" poll 15 eval '[[ $(title_name) == abcdefghijklmnopqrst ]]'
band_changed() { shot renamed && [[ $(region_digest renamed 0 0 "$VIEW_W" "$NAME_BAND_B") != "$(region_digest home 0 0 "$VIEW_W" "$NAME_BAND_B")" ]]; }
check "the name band is repainted at once with the new name" poll 15 band_changed
check "the name band's name is wider than A" test "$(name_band_yellow renamed)" -gt $((3 * $(name_band_yellow home)))

# Escape keeps both names.
require "the dialog opens once more" open_dialog
replace_name "zzz"
key Tab
replace_name "yyy"
key Escape
check "Escape closes the dialog" poll 15 dialog_gone
key KP5
shot escaped
check "after Escape the title keeps the name" poll 15 eval '[[ $(title_name) == abcdefghijklmnopqrst ]]'
check "after Escape the name band is unchanged" test "$(region_digest escaped 0 0 "$VIEW_W" "$NAME_BAND_B")" = \
  "$(region_digest renamed 0 0 "$VIEW_W" "$NAME_BAND_B")"
key Tab
check "player B kept the name B" poll 15 eval '[[ $(title_name) == B ]]'
key Tab

# Unusual names, each typed into the first box and accepted.
hostile=(
  ""
  "%s%n%x%d"
  "<b>x</b> &amp; \\n"
  "€€€€€€€€€€€€€€€€€€€€€"
)
for name in "${hostile[@]}"; do
  label=$(printf '%q' "$name")
  require "the dialog opens for $label" open_dialog
  replace_name "$name"
  require "Enter accepts $label" accept
  want=${name:0:20}
  check "the title shows $label as typed, at most 20 characters" poll 15 eval '[[ $(title_name) == "$want" ]]' ||
    log "title has: $(title_name)"
  shot named
  if [[ -z $name ]]; then
    check "an empty name leaves the name band black" test "$(name_band_yellow named)" = 0
  else
    check "the name band shows $label" test "$(name_band_yellow named)" -gt 0
  fi
  check "the Home page is intact under $label" is_home named
done

# The second box, through Tab, and the Scores screen with the new names.
require "the dialog opens for the second name" open_dialog
key Tab
replace_name "Omega 2"
require "Enter accepts the second name" accept
key Tab
check "Tab shows the second player's new name in the title" poll 15 eval '[[ $(title_name) == "Omega 2" ]]'
key F1
scores() { shot scores && is_scores scores; }
check "a click on the Scores screen opens the dialog too" eval 'poll 15 scores && open_dialog'
key Escape
poll 15 dialog_gone
key F1

require "the dialog opens a last time" open_dialog
key Return
require "Enter closes it" poll 15 dialog_gone
check "the main window has the input focus again" poll 15 eval '[[ $(xdotool getwindowfocus) == "$GAME_WIN" ]]'
chord Alt f
key x
check "Alt+F, x right after the dialog ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
