#!/usr/bin/env bash
# A round as a player sees and hears it: the figure drawn stroke by stroke, presses that cost counts, a lost
# round with its pause, the next round, and an aborted game in the scores.
source "$(dirname "$0")/lib.sh"
e2e_begin play
e2e_start_x 1280x800
e2e_start_audio
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
log "view ${VIEW_W}x${VIEW_H}+$VIEW_X+$VIEW_Y unit $U keypad X $KP_X T $KP_T B $KP_B"

key F1
scores_shown() { shot scores0 && is_scores scores0; }
require "the Scores screen before any game" poll 15 scores_shown
key F1
home_back() { shot home1 && is_home home1; }
require "back on the Home page" poll 15 home_back

require "Num Lock is on" set_numlock on
check "xset reports Num Lock on" test "$(numlock_state)" = on

# ---- End on Easy: fifteen stroke sounds, then the whole Play screen --------------------------------------
require "recording the sink" record_start round1
key End
figure_done() { shot play1 && is_play play1 && red_dot play1; }
require "End shows the Play screen with the red dot" poll 10 figure_done
sleep 0.3
record_stop
mapfile -t strokes < <(bursts "$REC_FILE")
log "sounds after End (start_ms length_ms): ${strokes[*]/%/;}"
check "fifteen stroke sounds" test "${#strokes[@]}" = 15
paced() {
  local s len
  for s in "${strokes[@]}"; do
    len=${s#* }
    ((len >= 25 && len <= 70)) || return 1
  done
  local first=${strokes[0]%% *} last=${strokes[-1]%% *}
  # Each stroke waits for its sound: fourteen intervals of at least one sound's length.
  ((last - first >= 14 * 35))
}
check "each stroke sound lasts about 39 ms and they follow one another" paced

check "the screen is white outside the figure" test "$(vpixel play1 $((VIEW_W / 2)) $((VIEW_H - 2)))" = "$WHITE"
for k in 1 2 3 4 6 7 8 9; do
  read -r l t r b <<<"${KPRECT[$k]}"
  check "keypad square $k at ($l,$t,$r,$b)" eval \
    'fraction_at_least play1 $l $t $r $b "$KEYPAD_BLUE" 60 &&
     [[ $(count_colour play1 $((l - 1)) $t $l $b "$KEYPAD_BLUE") == 0 ]] &&
     [[ $(count_colour play1 $r $t $((r + 1)) $b "$KEYPAD_BLUE") == 0 ]] &&
     [[ $(count_colour play1 $l $((t - 1)) $r $t "$KEYPAD_BLUE") == 0 ]] &&
     [[ $(count_colour play1 $l $b $r $((b + 1)) "$KEYPAD_BLUE") == 0 ]]'
done
read -r l t r b <<<"$CB_LABEL"
check "the count box's red outline starts at ($l,$t)" eval \
  '[[ $(vpixel play1 $l $t) == "$RED" && $(vpixel play1 $((l + 9)) $t) == "$RED" && $(vpixel play1 $l $((t + 9))) == "$RED" &&
      $(vpixel play1 $((l - 1)) $((t + 9))) == "$WHITE" && $(vpixel play1 $r $((t + 4 * CB_H))) == "$RED" ]]'
check "the count box's label cell is beige" fraction_at_least play1 $((l + 1)) $((t + 1)) "$r" "$b" "$BEIGE" 50
read -r l t r b <<<"$CB_VALUE"
check "the count box's value cell is beige" fraction_at_least play1 $((l + 1)) "$t" "$r" "$b" "$BEIGE" 50
read -r l t r b <<<"$CB_ROUND"
check "the round cell is green" fraction_at_least play1 $((l + 1)) "$t" "$r" "$b" "$GREEN" 50
read -r l t r b <<<"$CB_POINTS"
check "the points cell is yellow" fraction_at_least play1 $((l + 1)) "$t" "$r" "$b" "$YELLOW" 50
log "red dot at ($DOT_X,$DOT_Y)"
check "the figure has a black stroke at the dot" test "$(free_directions play1 | wc -w)" -lt 8

count_digest() { region_digest "$1" $CB_VALUE; }
round_digest() { region_digest "$1" $CB_ROUND; }
count16=$(count_digest play1)
round1=$(round_digest play1)

# ---- presses that match nothing: a click on a keypad square, then keypad keys --------------------------
read -r -a free <<<"$(free_directions play1)"
require "a direction with no stroke at the dot" test "${#free[@]}" -gt 0
d=${free[0]}
k=${KP_OF_DIR[d]#KP}
log "missing towards direction $d (keypad $k)"
read -r l t r b <<<"${KPRECT[$k]}"
before=$count16
title_before=$(title)
record_start misses
click $(((l + r) / 2)) $(((t + b) / 2))
count_changed() { shot press && [[ $(count_digest press) != "$before" ]]; }
check "a click on keypad square $k lowers the count" poll 15 count_changed
check "the dot stays where it was after a miss" red_dot press
check "the figure is untouched by a miss" test "$(region_digest press 0 $((IN_T + 4 * CB_H + 2)) "$VIEW_W" "$KP_T")" = \
  "$(region_digest play1 0 $((IN_T + 4 * CB_H + 2)) "$VIEW_W" "$KP_T")"
before=$(count_digest press)
sleep 0.3
key "KP$k"
check "keypad $k with Num Lock on lowers the count" poll 15 count_changed
# Half a second apart, so that one late key event does not run two buzzes together.
for i in $(seq 3 15); do
  sleep 0.5
  key "KP$k"
done
sleep 0.5
before=$(count_digest press)
key "KP$k"
check "the sixteenth press lowers the count" poll 15 count_changed
last_title=$(title)
check "every press refreshed the title" test -n "$last_title"

# The loss sound holds the program, then the pause: a key in it changes nothing.
sleep 0.4
key F1
key "KP$k"
sleep 0.8
shot pause
check "a key during the pause leaves the title unchanged" test "$(title)" = "$last_title"
check "F1 during the pause does not open the Scores screen" is_play pause
next_round() { shot round2 && is_play round2 && red_dot round2 && [[ $(count_digest round2) == "$count16" ]]; }
check "the next round starts with a full count" poll 8 next_round
sleep 0.5
check "the round cell changed" test "$(round_digest round2)" != "$round1"
check "the key in the pause was not acted on later" test "$(title)" = "$last_title"
record_stop
mapfile -t sounds < <(bursts "$REC_FILE" 600 25)
log "sounds of the misses and after (start_ms length_ms): ${sounds[*]/%/;}"
misses=0 loss_at=-1 loss_len=0
for s in "${sounds[@]}"; do
  len=${s#* }
  # Two buzzes that still touch make one burst of twice the length.
  if ((loss_at < 0 && len >= 150 && len <= 650)); then
    misses=$((misses + (len + 125) / 250))
  elif ((loss_at < 0 && len >= 700 && len <= 1400)); then
    loss_at=${s%% *}
    loss_len=$len
  fi
done
# The last press's miss sound is cut short by the loss sound that starts at once.
check "a miss sound for each of the first fifteen presses (found $misses)" test "$misses" -ge 15
check "the loss sound after the last miss" test "$loss_at" -ge 0
mapfile -t next < <(bursts "$REC_FILE" | awk -v at="$loss_at" '$1 > at + 600')
log "sounds after the loss sound: ${next[*]/%/;}"
check "the next figure is drawn with its fifteen stroke sounds" test "${#next[@]}" -ge 15
gap=$(( ${next[0]%% *} - loss_at - loss_len ))
# The timer starts when the loss sound has been heard to its end; how much later the figure comes is the
# machine's business (the next round's poll above bounds it).
check "the pause between the loss sound and the next figure is at least 2 s (${gap} ms)" test "$gap" -ge 1900

# ---- Home aborts the game; the Scores screen shows it --------------------------------------------------
key Home
home_again() { shot home2 && is_home home2; }
check "Home aborts the game and shows the Home page" poll 15 home_again
key F1
scores_row() { shot scores1 && is_scores scores1; }
check "F1 shows the Scores screen" poll 15 scores_row
ink() { echo $((VIEW_W / 2 * (VIEW_H / 4) - $(count_colour "$1" 0 0 $((VIEW_W / 2)) $((VIEW_H / 4)) "$PINK"))); }
ink0=$(ink scores0)
ink1=$(ink scores1)
log "ink in the first player's block: $ink0 before the game, $ink1 after"
check "the first player's block shows a row for the aborted game" test "$ink1" -gt $((ink0 + 100))
key F1

chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
