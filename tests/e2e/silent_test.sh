#!/usr/bin/env bash
# No audio server at all: a whole game plays silently and nothing waits for a sound that cannot play.
source "$(dirname "$0")/lib.sh"
e2e_begin silent
e2e_start_x 1280x800
e2e_no_audio

# No display at all: one line that says so, and status 1 (not Qt's abort).
nodisplay_err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$E2E_BIN" 2>&1 >/dev/null)
nodisplay_status=$?
log "without a display: status $nodisplay_status, said: $nodisplay_err"
check "without a display the program exits with status 1" test "$nodisplay_status" = 1
check "without a display it says so in one line" \
  eval '[[ $(wc -l <<<"$nodisplay_err") == 1 && $nodisplay_err == "retrax: cannot open display "* ]]'

require "the program starts without an audio server" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
require "Num Lock is on" set_numlock on

# How long a key takes to show its answer here, timed as the checks below time theirs: F1 to the Scores screen
# and back, which plays no sound. A busy machine makes it longer, and everything below with it.
switched() { shot "$1" && "$2" "$1"; }
timed_f1() {
  local t0
  t0=$(now_ms)
  key F1
  poll 15 switched "$1" "$2" || return 1
  echo $(($(now_ms) - t0))
}
ref_a=$(timed_f1 ref_scores is_scores) && ref_b=$(timed_f1 ref_home is_home)
require "F1 there and back answers" test -n "$ref_a" -a -n "${ref_b:-}"
REF_MS=$((ref_a > ref_b ? ref_a : ref_b))
log "a key's answer without sound: $REF_MS ms"

# end_draws STROKES NAME: End, then the whole figure with its dot; END_MS is the milliseconds it took.
figure_shown() { shot "$1" && is_play "$1" && red_dot "$1"; }
end_draws() {
  local t0
  t0=$(now_ms)
  key End
  END_MS=
  poll 10 figure_shown "$2" || return 1
  END_MS=$(($(now_ms) - t0))
}
# A figure is drawn sooner than its stroke sounds would have held it, (STROKES - 1) x 39 ms: three quarters of
# that, above three times the reference, is allowed. A sound waited for slows every figure, a busy moment of the
# machine only one: the middle one of several figures is judged.
end_limit() { echo $((3 * REF_MS + ($1 - 1) * 39 * 3 / 4)); }
middle() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
easy_ms=()

# With sound, fifteen strokes take 15 x 39 ms and the loss sound 1 s more; silently neither waits.
require "End on Easy draws a figure" end_draws 16 round1
easy_ms+=("$END_MS")
ink() { local l t r b; read -r l t r b <<<"$CB_POINTS"; count_colour "$1" "$l" "$t" "$r" "$b" "$BLACK"; }
easy_ink=$(ink round1)
count16=$(region_digest round1 $CB_VALUE)

# lose_round N: sixteen misses in round N; PAUSE_MS is the milliseconds from the last miss to round N + 1's figure.
lose_round() {
  local free miss_key t_lost i
  read -r -a free <<<"$(free_directions "round$1")"
  ((${#free[@]} > 0)) || return 1
  miss_key=${KP_OF_DIR[free[0]]}
  for i in $(seq 16); do key "$miss_key"; done
  t_lost=$(now_ms)
  at_zero() { shot zero && [[ $(region_digest zero $CB_VALUE) != "$count16" ]]; }
  poll 15 at_zero || return 1
  next_round() { shot "$1" && is_play "$1" && red_dot "$1" && [[ $(region_digest "$1" $CB_VALUE) == "$count16" ]]; }
  poll 10 next_round "round$(($1 + 1))" || return 1
  PAUSE_MS=$(($(now_ms) - t_lost))
}
pauses=()
for round in 1 2; do
  require "sixteen misses lose round $round, and round $((round + 1)) follows" lose_round $round
  pauses+=("$PAUSE_MS")
done
log "last miss to the next round's figure: ${pauses[*]} ms"
# The loss sound would add 1 s to each; half of it, above twice the reference, is allowed to the shorter.
pause=$(printf '%s\n' "${pauses[@]}" | sort -n | head -1)
check "only the 2 s pause passed, no loss sound waited for" test $((pause >= 1800 && pause < 2500 + 2 * REF_MS)) = 1

for round in 4 5 6; do
  check "End aborts round $((round - 1)) and draws round $round" end_draws 16 "round$round" && easy_ms+=("$END_MS")
done
log "End to the drawn figure: ${easy_ms[*]} ms (allowed $(end_limit 16) ms; screenshots every ~100 ms)"
check "End draws an Easy figure at once, no stroke sound waited for" \
  test "$(middle "${easy_ms[@]}")" -lt "$(end_limit 16)"
key End
home_again() { shot home2 && is_home home2; }
check "End in round 6 ends the game on the Home page" poll 15 home_again
key F1
scores() { shot scores && is_scores scores; }
check "the Scores screen shows" poll 15 scores
key F1
check "the Home page again" poll 15 home_again

# Hardest: 63 strokes would take about 2.5 s with their sounds. A menu opens and closes in its own time (slowly
# under a sanitizer): each key waits for the popup it is meant for, seen in the view's top left corner.
corner() { region_digest "$1" 0 0 300 150; }
home_corner=$(corner home2)
popup_not() { shot menu && local c && c=$(corner menu) && [[ $c != "$home_corner" && $c != "${1:-}" ]]; }
popup_gone() { shot menu && [[ $(corner menu) == "$home_corner" ]]; }
chord Alt f
require "Alt+F opens the File menu" poll 20 popup_not
file_corner=$(corner menu)
key Right
require "Right moves to the Game Difficulty menu" poll 20 popup_not "$file_corner"
key Up Return
require "Hardest is chosen and the menu closes" poll 20 popup_gone
require "End on Hardest draws a figure" end_draws 64 hardest
log "End to the drawn Hardest figure: $END_MS ms (allowed $(end_limit 64) ms)"
check "End on Hardest draws the figure at once" test "$END_MS" -lt "$(end_limit 64)"
# Forty-eight strokes more than Easy would take 48 x 39 ms more with their sounds; without, about as long.
check "Hardest takes hardly longer than Easy" \
  test $((END_MS - $(middle "${easy_ms[@]}"))) -lt $((2 * REF_MS + 48 * 39 * 3 / 4))
check "the count box names a longer difficulty" test "$(ink hardest)" -gt "$easy_ink"
check "the program is still running" game_alive

key Home
require "the Home page before Exit" poll 20 popup_gone
chord Alt f
require "Alt+F opens the File menu again" poll 20 popup_not
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'

# With no window manager the window is active when it first shows: Alt+F4 works before any click or focus.
launch_game xcb
require "the program starts again" poll 20 find_main_window
require "its Home page is painted" poll 10 home_painted
pointer_to 0 0
chord Alt F4
check "Alt+F4 before any click ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
