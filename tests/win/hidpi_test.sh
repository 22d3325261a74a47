#!/usr/bin/env bash
# retrax.exe on a monitor at 200 % under Wine, with no audio server: logical pixels drawn at device resolution
# (every logical pixel a 2 x 2 square, text at full resolution), clicks mapped back to logical pixels, a
# figure drawn in silence, and Alt+F4.
source "$(dirname "$0")/lib.sh"
win_begin win_hidpi
E2E_SCALE=2
e2e_start_x 1280x800
e2e_no_audio
win_start

check "the view is half the screen in logical pixels" test "$VIEW_W" = $((SCREEN_W / 2))
check "the panel's red outline is two device pixels wide" eval \
  '[[ $(pixel home $((HOME_FRAME_L * 2)) $((VIEW_Y + HOME_FRAME_T * 2 + 40))) == "$RED" &&
      $(pixel home $((HOME_FRAME_L * 2 + 1)) $((VIEW_Y + HOME_FRAME_T * 2 + 40))) == "$RED" &&
      $(pixel home $((HOME_FRAME_L * 2 + 2)) $((VIEW_Y + HOME_FRAME_T * 2 + 40))) == "$BEIGE" ]]'
# Text at device resolution: glyph edges fall on odd device pixels too, which doubled pixels never do.
odd_edges() {
  convert "$E2E_WORK/home.ppm" -crop "400x40+$((HOME_FRAME_L * 2 + 8))+$((VIEW_Y + HOME_FRAME_T * 2 + 8))" +repage \
    -depth 8 txt:- | awk 'NR > 1 { split($1, xy, "[,:]"); x = xy[1]; dark = $2 ~ /^\(0,0,0/ || $2 ~ /^\([0-9],[0-9],[0-9]\)/
      if (dark && !prev && x % 2 == 1) n++; prev = dark; if (x == 399) prev = 0 } END { print n + 0 }'
}
check "the help text is drawn at device resolution" test "$(odd_edges)" -gt 20

click $((VIEW_W / 2)) $((VIEW_H / 2))
check "a click on the Home page opens the names dialog" poll 15 win_window '^Change Player Name'
key Escape
check "Escape closes it" poll 15 bash -c '! xdotool search --onlyvisible --name "^Change Player Name" >/dev/null 2>&1'

require "Num Lock is on" set_numlock on
key End
figure_done() { shot "$1" && is_play "$1" && red_dot "$1"; }
require "End draws a figure with its red dot, a square of 3 x 3 logical pixels" poll 15 figure_done fig
read -r -a free <<<"$(free_directions fig)"
require "a direction with no stroke at the dot" test "${#free[@]}" -gt 0
k=${KP_OF_DIR[free[0]]#KP}
read -r l t r b <<<"${KPRECT[$k]}"
before=$(region_digest fig $CB_VALUE)
click $(((l + r) / 2)) $(((t + b) / 2))
check "a click on a keypad square lowers the count" poll 15 eval \
  'shot press && [[ $(region_digest press $CB_VALUE) != "$before" ]]'

key Home
chord Alt F4
check "Alt+F4 ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
