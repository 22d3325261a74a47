#!/usr/bin/env bash
# The game on a Wayland compositor (weston, nested on Xvfb): the figure reaches the screen stroke by stroke,
# each stroke on its own frame before its sound, and a round is won with the numeric keypad.
source "$(dirname "$0")/lib.sh"
e2e_begin wayland
e2e_start_x 1280x800
e2e_start_audio
require "weston starts" e2e_start_wayland
require "the program starts on Wayland" e2e_start_game_wayland
home_painted() { shot home && locate_view_wayland home && is_home home; }
require "the compositor shows the Home page" poll 20 home_painted
log "view ${VIEW_W}x${VIEW_H}+$VIEW_X+$VIEW_Y unit $U"
# Weston draws its pointer into what the screen shows, and focusing left it mid-screen, where a figure may pass:
# it goes to the blank foot of the left column.
pointer_to $((VIEW_X + 20)) $((VIEW_Y + VIEW_H - 20))
require "Num Lock is on" set_numlock on

# ---- a new figure, frame by frame ----------------------------------------------------------------------
record_start figure
watch_frames 10
key End
# Screenshots would compete with the compositor and the poller for the two cores while the frames come: the
# figure is looked at once the poller has seen its dot (or given up).
wait "$FRAMES_PID"
figure_done() { shot play1 && is_play play1 && red_dot play1; }
require "End shows the Play screen with the red dot" poll 10 figure_done
record_stop
mapfile -t sounds < <(bursts "$REC_FILE")
check "fifteen stroke sounds (${#sounds[@]})" test "${#sounds[@]}" = 15
strokes=$(figure_strokes)
# The frames of the Play screen before the dot: the first holds strokes 0 and 1 (stroke 0 has no sound of its
# own), then each new stroke one frame more. A stroke laid over an older one changes no pixel.
mapfile -t blacks < <(awk -v area="$FRAMES_AREA" '$3 * 2 > area && $4 == 0 { print $2 }' "$FRAMES_FILE")
log "figure of $strokes distinct strokes; black pixels of each frame shown: ${blacks[*]}"
growing() {
  local i
  for ((i = 1; i < ${#blacks[@]}; i++)); do ((blacks[i] > blacks[i - 1])) || return 1; done
}
check "each frame adds to the figure" growing
check "every stroke is shown on a frame of its own ($((${#blacks[@]})) frames for $strokes strokes)" \
  test "${#blacks[@]}" = $((strokes - 1))
intervals=$(awk -v area="$FRAMES_AREA" '$3 * 2 > area && $4 == 0 { if (n++) printf "%d ", $1 - t; t = $1 }' "$FRAMES_FILE")
log "ms between stroke frames: $intervals"

# ---- the round won with the keypad ---------------------------------------------------------------------
points_digest() { region_digest "$1" $CB_POINTS; }
won=0
for round in 1 2 3 4 5; do
  shot start
  red_dot start || break
  points_before=$(points_digest start)
  round_before=$(region_digest start $CB_ROUND)
  read -r -a trail <<<"$(figure_trail)"
  log "round $round: retracing ${#trail[@]} strokes: ${trail[*]}"
  if ((${#trail[@]} > 0)); then
    for d in "${trail[@]}"; do
      key "${KP_OF_DIR[d]}"
      sleep 0.05
    done
    points_up() { shot after && [[ $(points_digest after) != "$points_before" ]]; }
    if poll 8 points_up; then
      won=1
      break
    fi
  fi
  # A figure whose strokes overlap may not be retraced from the screen alone: the next round.
  key End
  next_figure() { shot start && is_play start && red_dot start && [[ $(region_digest start $CB_ROUND) != "$round_before" ]]; }
  poll 10 next_figure || break
done
check "a round is won with the numeric keypad" test "$won" = 1
check "the erased figure leaves only the dot" eval '[[ $(figure_strokes) == 0 ]]'

# With Num Lock off the keypad's 1 is its End key: it ends the round (the game, after the sixth).
round_before=$(region_digest after $CB_ROUND)
next_round() { shot next && is_play next && red_dot next && [[ $(region_digest next $CB_ROUND) != "$round_before" ]]; }
require "the next round starts after the pause" poll 10 next_round
require "Num Lock is off" set_numlock off
round_before=$(region_digest next $CB_ROUND)
key KP1
round_over() { next_round || is_home next; }
check "keypad End (Num Lock off) ends the round" poll 10 round_over

# Weston gives a menu's popup the keyboard only if it asks with the serial of the last key event weston sent,
# and Qt asks with that of the key that opened the menu: a popup asked for after that key's release is closed
# at once. Released within a few milliseconds, as xdotool does, Qt under a sanitizer on a busy machine is too
# late, and so is any key typed while the game draws a figure (each stroke waits for its sound). So F is held
# for 0.3 s (under the client's 0.4 s repeat delay) once the view has stood still, and Alt+F is pressed again
# if no popup came. The popup is seen in the view's top left corner.
corner() { region_digest "$1" 0 0 300 150; }
view_digest() { region_digest "$1" 0 0 "$VIEW_W" "$VIEW_H"; }
# The view unchanged over six shots in a row: a second or more, longer on a slower machine.
view_still() {
  shot menu || return 1
  local d
  d=$(view_digest menu)
  if [[ $d == "${still_digest:-}" ]]; then
    ((++still_shots))
  else
    still_digest=$d
    still_shots=0
  fi
  ((still_shots >= 5))
}
popup_open() { shot menu && [[ $(corner menu) != "$last_corner" ]]; }
settled() { shot menu && local c && c=$(corner menu) && [[ $c == "${last_corner:-}" ]] || { last_corner=$c; false; }; }
poll 20 view_still
last_corner=$(corner menu)
chord Alt f 0.3
if ! poll 10 popup_open; then
  log "no popup after Alt+F: again once the view stands still"
  still_digest=
  poll 20 view_still
  last_corner=$(corner menu)
  chord Alt f 0.3
fi
require "Alt+F opens the File menu" poll 20 popup_open
# The popup drawn whole, and then once more, before x: a popup's first frame may reach the screen before the
# compositor has given it the keyboard.
last_corner=$(corner menu)
poll 10 settled
key x
if ! wait_game_exit 15; then
  # Seen once in a sanitizer run on a loaded machine: the menu stayed open. Said, shown, and x pressed again.
  shot after_x
  log "x was not taken: the menu is $([[ $(corner after_x) == "$last_corner" ]] && echo "still open" || echo "gone"); x again"
  key x
  wait_game_exit 15
fi
check "Alt+F, x ends the program with status 0" test "${GAME_EXIT:-none}" = 0
