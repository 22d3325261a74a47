#!/usr/bin/env bash
# The player names dialog: where it opens, the 20-character limit, Enter and Escape, and unusual names typed
# through it shown as typed in the title and the name band.
source "$(dirname "$0")/lib.sh"
e2e_begin names
e2e_start_x 1280x800
e2e_start_audio
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted

DIALOG_TITLE='Change Player Name(s)'
find_dialog() {
  DIALOG=$(xdotool search --all --pid "$GAME_PID" --onlyvisible --name 'Change Player Name' 2>/dev/null | head -1)
  [[ -n $DIALOG ]]
}
dialog_gone() { ! find_dialog; }

# open_dialog: a click on the Home page; waits for the dialog and gives it the focus as a window manager would.
open_dialog() {
  click $((VIEW_W / 2)) $((VIEW_H / 2))
  poll 15 find_dialog || return 1
  xdotool windowfocus --sync "$DIALOG" 2>/dev/null
  sleep 0.2
}

# accept: Enter, then the dialog closes and the main window has the focus again.
accept() {
  key Return
  poll 15 dialog_gone || return 1
  focus_game
}

title_name() { local t; t=$(title) && printf '%s' "${t#*Active Player:  }"; }

require "a click on the Home page opens the dialog" open_dialog
check "the dialog's caption" test "$(title "$DIALOG")" = "$DIALOG_TITLE"
window_geometry "$DIALOG"
log "dialog ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}; the view is ${VIEW_W}x${VIEW_H}"
check "the dialog's right edge is at the client width" test $((WIN_X + WIN_W)) = "$VIEW_W"
# 40 pixels below the client height would be below the screen's edge: it stops there, buttons reachable.
check "the dialog's bottom edge is 40 pixels below the client height, or at the screen's edge" \
  test $((WIN_Y + WIN_H)) = $((VIEW_H + 40 < SCREEN_H ? VIEW_H + 40 : SCREEN_H))
check "the dialog lies wholly on the screen" test $((WIN_X >= 0 && WIN_Y >= 0 && WIN_X + WIN_W <= SCREEN_W && WIN_Y + WIN_H <= SCREEN_H)) = 1

# More than 20 characters: the box keeps 20; Enter renames.
replace_name "abcdefghijklmnopqrstuvwxyz"
require "Enter closes the dialog" accept
check "the title shows the first 20 characters" poll 15 eval '[[ $(title_name) == abcdefghijklmnopqrst ]]'
band_changed() { shot renamed && [[ $(region_digest renamed 0 0 "$VIEW_W" "$NAME_BAND_B") != "$(region_digest home 0 0 "$VIEW_W" "$NAME_BAND_B")" ]]; }
check "the name band is repainted with the new name" poll 15 band_changed
check "the name band's name is wider than A" test "$(name_band_yellow renamed)" -gt $((3 * $(name_band_yellow home)))

# The limit counts characters, not bytes: 21 three-byte characters keep 20.
require "the dialog opens for 21 euro signs" open_dialog
replace_name "€€€€€€€€€€€€€€€€€€€€€"
require "Enter accepts them" accept
check "the title shows 20 euro signs" poll 15 eval '[[ $(title_name) == €€€€€€€€€€€€€€€€€€€€ ]]'

# Escape keeps both names.
require "the dialog opens again" open_dialog
replace_name "abcdefghijklmnopqrst"
require "Enter accepts it" accept
shot renamed
require "the dialog opens once more" open_dialog
replace_name "zzz"
key Tab
replace_name "yyy"
key Escape
check "Escape closes the dialog" poll 15 dialog_gone
focus_game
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
  "€œæøåßçñðþ¿¡€œæøåßçñ"
  "Zoë Jose$(printf '\u0301') Ňo"
  "שלום عالم"
  "🎲🐍 ok"
  "%s%n%x%d"
  "[*]"
  "<b>x</b> &amp; \\n"
)
for name in "${hostile[@]}"; do
  label=$(printf '%q' "$name")
  require "the dialog opens for $label" open_dialog
  replace_name "$name"
  require "Enter accepts $label" accept
  check "the title shows $label as typed" poll 15 eval '[[ $(title_name) == "$name" ]]' || log "title has: $(title_name)"
  shot "named"
  if [[ -z $name ]]; then
    check "an empty name leaves the name band black" test "$(name_band_yellow named)" = 0
  else
    check "the name band shows $label" test "$(name_band_yellow named)" -gt 0
  fi
  check "the Home page is intact under $label" is_home named
done

# The second box, through Tab, and the Scores screen with unusual names on it.
require "the dialog opens for the second name" open_dialog
key Tab
replace_name "Ωmega ✓"
require "Enter accepts the second name" accept
key Tab
check "Tab shows the second player's new name in the title" poll 15 eval '[[ $(title_name) == "Ωmega ✓" ]]'
key F1
scores() { shot scores && is_scores scores; }
check "the Scores screen shows with the new names" poll 15 scores
key F1

# Nobody gives the main window the focus back here but the program itself: its menu keys work at once.
require "the dialog opens a last time" open_dialog
key Return
require "Enter closes it" poll 15 dialog_gone
check "the main window has the input focus again" poll 15 eval '[[ $(xdotool getwindowfocus) == "$GAME_WIN" ]]'
chord Alt f
key x
check "Alt+F, x right after the dialog ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
