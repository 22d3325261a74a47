#!/usr/bin/env bash
# The game at two device pixels per logical pixel (QT_SCALE_FACTOR=2 on a 2560 x 1600 screen, no window
# manager): the window covers the screen, strokes are one logical pixel wide, the dot is 3 x 3 logical
# pixels, clicks land on the right side of a square's edge, and the names dialog stays on the screen. Then
# the window and clicks at 1.5.
source "$(dirname "$0")/lib.sh"
e2e_begin hidpi
e2e_start_x 2560x1600
e2e_start_audio
export QT_SCALE_FACTOR=2 E2E_SCALE=2
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
window_geometry "$GAME_WIN"
log "window ${WIN_W}x${WIN_H}+$WIN_X+$WIN_Y; view ${VIEW_W}x${VIEW_H} logical at +$VIEW_X+$VIEW_Y; unit $U"
check "the window covers the screen" test "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,$SCREEN_W,$SCREEN_H"
check "the view is as wide as the window, in logical pixels" test "$VIEW_W" = $((SCREEN_W / 2))

# ---- the names dialog, without a window manager --------------------------------------------------------
find_dialog() {
  DIALOG=$(xdotool search --all --pid "$GAME_PID" --onlyvisible --name 'Change Player Name' 2>/dev/null | head -1)
  [[ -n $DIALOG ]]
}
click $((VIEW_W / 2)) $((VIEW_H / 2))
require "a click on the Home page opens the names dialog" poll 15 find_dialog
window_geometry "$DIALOG"
log "dialog ${WIN_W}x${WIN_H}+$WIN_X+$WIN_Y"
check "the dialog lies wholly on the screen" \
  test $((WIN_X >= 0 && WIN_Y >= 0 && WIN_X + WIN_W <= SCREEN_W && WIN_Y + WIN_H <= SCREEN_H)) = 1
check "its right edge is at the client width" test $((WIN_X + WIN_W)) = "$SCREEN_W"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null
key Escape
dialog_gone() { ! find_dialog; }
require "Escape closes it" poll 15 dialog_gone

# ---- strokes and the dot -------------------------------------------------------------------------------
require "Num Lock is on" set_numlock on
key End
figure_done() { shot play && is_play play && red_dot play; }
require "End draws a figure with a 3 x 3 dot (6 x 6 device pixels)" poll 10 figure_done
# device pixel (X, Y) of the view in shot play
dpixel() { pixel play $((VIEW_X + $1)) $((VIEW_Y + $2)); }
read -r -a free <<<"$(free_directions play)"
stroke_dir=
for d in 0 4 2 6 1 3 5 7; do
  [[ " ${free[*]} " == *" $d "* ]] || { stroke_dir=$d; break; }
done
require "a stroke leaves the dot" test -n "$stroke_dir"
# The logical pixel halfway along that stroke, and the device pixels across the stroke there.
mx=$((DOT_X + DIR_DX[stroke_dir] * (U / 2))) my=$((DOT_Y + DIR_DY[stroke_dir] * (U / 2)))
across() {
  local k from
  if ((DIR_DY[stroke_dir] == 0)); then
    for k in -1 0 1 2; do dpixel $((2 * mx)) $((2 * my + k)); done
  elif ((DIR_DX[stroke_dir] == 0)); then
    for k in -1 0 1 2; do dpixel $((2 * mx + k)) $((2 * my)); done
  else
    # A diagonal: a 2 x 2 block per logical pixel, white beside it.
    dpixel $((2 * mx)) $((2 * my)); dpixel $((2 * mx + 1)) $((2 * my + 1))
    dpixel $((2 * mx + 2)) $((2 * my)); dpixel $((2 * mx)) $((2 * my + 2))
  fi
}
mapfile -t line < <(across)
log "stroke towards direction $stroke_dir at ($mx,$my): ${line[*]/%/;}"
if ((DIR_DX[stroke_dir] == 0 || DIR_DY[stroke_dir] == 0)); then
  expected=("$WHITE" "$BLACK" "$BLACK" "$WHITE")
elif ((DIR_DX[stroke_dir] == DIR_DY[stroke_dir])); then
  expected=("$BLACK" "$BLACK" "$WHITE" "$WHITE")
else
  expected=("$BLACK" "$BLACK" "$WHITE" "$WHITE")
fi
check "the stroke is two device pixels wide" test "${line[*]}" = "${expected[*]}"
reds=$(convert "$E2E_WORK/play.ppm" -crop "10x10+$((VIEW_X + 2 * DOT_X - 4))+$((VIEW_Y + 2 * DOT_Y - 4))" +repage \
  -depth 8 -format %c histogram:info:- | awk '$2 == "(255,0,0)" { n += $1 } END { print n + 0 }')
check "the dot is 36 device pixels, a 6 x 6 square ($reds)" test "$reds" = 36

# ---- clicks on the edges of a keypad square ------------------------------------------------------------
read -r l t r b <<<"${KPRECT[9]}"
mid=$((VIEW_Y + t + b))
count() { shot now && region_digest now $CB_VALUE; }
# hits SCREEN_X SCREEN_Y: a click there changes the count. A hit is waited for; a miss is given five times
# as long as the slowest hit so far took to show (at least half a second) before it counts as a miss.
HIT_MS=100
hits() {
  local before t0 shown
  before=$(count)
  t0=$(now_ms)
  click_screen "$1" "$2"
  changed() { [[ $(count) != "$before" ]]; }
  if poll 15 changed; then
    shown=$(($(now_ms) - t0))
    ((shown > HIT_MS)) && HIT_MS=$shown
    return 0
  fi
  return 1
}
misses() {
  local before
  before=$(count)
  click_screen "$1" "$2"
  changed() { [[ $(count) != "$before" ]]; }
  ! poll "$(awk -v ms="$HIT_MS" 'BEGIN { s = ms * 5 / 1000; print (s < 0.5 ? 0.5 : s) }')" changed
}
check "a click on the first device pixel of square 9 hits it" hits $((VIEW_X + 2 * l)) "$mid"
check "a click one device pixel left of it misses it" misses $((VIEW_X + 2 * l - 1)) "$mid"
check "a click on the last device pixel of its right edge hits it" hits $((VIEW_X + 2 * r + 1)) "$mid"
check "a click one device pixel further right misses it" misses $((VIEW_X + 2 * r + 2)) "$mid"

chord Alt f
key x
check "Alt+F, x ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'

# ---- 1.5 device pixels per logical pixel -----------------------------------------------------------------
# 2560 / 1.5 is no whole number of logical pixels: the window still covers the screen to the device pixel,
# and a click on the first device pixel of a square (found by its colour) hits it, the one before misses.
export QT_SCALE_FACTOR=1.5
require "the program starts at 1.5" e2e_start_game
window_geometry "$GAME_WIN"
check "the window covers the screen exactly at 1.5 (${WIN_W}x${WIN_H})" \
  test "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,$SCREEN_W,$SCREEN_H"
key End
# The keypad's bounding box on the screen: the top left square is 7.
keypad_box() {
  shot play15 || return 1
  local box
  box=$(convert "$E2E_WORK/play15.ppm" -crop "$((SCREEN_W / 2))x$((SCREEN_H / 4))+$((SCREEN_W / 2))+$((SCREEN_H * 3 / 4))" \
    +repage -fill black +opaque '#00C9FF' -format '%@' info:) || return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  ((BASH_REMATCH[1] > 20)) || return 1
  KP_LEFT=$((SCREEN_W / 2 + BASH_REMATCH[3])) KP_TOP=$((SCREEN_H * 3 / 4 + BASH_REMATCH[4]))
}
# The dot is drawn last: the figure is complete. The middle third below the count box holds the figure.
dot15() {
  local box
  box=$(convert "$E2E_WORK/play15.ppm" -crop "$((SCREEN_W / 3))x$((SCREEN_H * 3 / 4))+$((SCREEN_W / 3))+$((SCREEN_H / 4))" \
    +repage -fill black +opaque '#FF0000' -format '%@' info:) && [[ $box != 0x0* ]]
}
require "the Play screen's keypad and dot show" poll 10 eval 'keypad_box && dot15'
log "keypad from device pixel ($KP_LEFT,$KP_TOP)"
count() { import -silent -window root -crop "$((SCREEN_W / 4))x$((SCREEN_H / 8))+$((SCREEN_W * 3 / 8))+0" -depth 8 rgb:- | md5sum; }
check "its first device pixel column hits square 7" hits "$KP_LEFT" $((KP_TOP + 8))
check "one device pixel left of it misses it" misses $((KP_LEFT - 1)) $((KP_TOP + 8))
check "its first device pixel row hits it" hits $((KP_LEFT + 8)) "$KP_TOP"
check "one device pixel above it misses it" misses $((KP_LEFT + 8)) $((KP_TOP - 1))
chord Alt F4
check "Alt+F4 ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
