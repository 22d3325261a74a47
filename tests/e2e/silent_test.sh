#!/usr/bin/env bash
# No audio server at all: a whole game plays silently and nothing waits for a sound that cannot play.
source "$(dirname "$0")/lib.sh"
e2e_begin silent
e2e_start_x 1280x800
e2e_no_audio
require "the program starts without an audio server" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
require "Num Lock is on" set_numlock on

# end_draws LIMIT_S NAME: End, then the whole figure with its dot within LIMIT_S seconds.
figure_shown() { shot "$1" && is_play "$1" && red_dot "$1"; }
end_draws() {
  local t0 ms
  t0=$(now_ms)
  key End
  poll "$1" figure_shown "$2" || return 1
  ms=$(($(now_ms) - t0))
  log "End to the drawn figure: $ms ms (screenshots every ~100 ms)"
}

# With sound, fifteen strokes take 15 x 39 ms and the loss sound 1 s more; silently neither waits.
check "End on Easy draws the figure at once" end_draws 1.0 easy1
ink() { local l t r b; read -r l t r b <<<"$CB_POINTS"; count_colour "$1" "$l" "$t" "$r" "$b" "$BLACK"; }
easy_ink=$(ink easy1)
count16=$(region_digest easy1 $CB_VALUE)

read -r -a free <<<"$(free_directions easy1)"
require "a direction with no stroke at the dot" test "${#free[@]}" -gt 0
miss_key=${KP_OF_DIR[free[0]]}
for i in $(seq 16); do key "$miss_key"; done
t_lost=$(now_ms)
at_zero() { shot zero && [[ $(region_digest zero $CB_VALUE) != "$count16" ]]; }
check "the sixteen misses ran the count down" poll 2 at_zero
next_round() { shot round2 && is_play round2 && red_dot round2 && [[ $(region_digest round2 $CB_VALUE) == "$count16" ]]; }
require "the lost round is followed by the next one" poll 6 next_round
pause=$(($(now_ms) - t_lost))
log "last miss to the next round's figure: $pause ms"
check "only the 2 s pause passed, no loss sound waited for" test $((pause >= 1800 && pause < 2900)) = 1

for round in 3 4 5 6; do
  check "End aborts the round and draws round $round at once" end_draws 1.0 "round$round"
done
key End
home_again() { shot home2 && is_home home2; }
check "End in round 6 ends the game on the Home page" poll 2 home_again
key F1
scores() { shot scores && is_scores scores; }
check "the Scores screen shows" poll 2 scores
key F1
check "the Home page again" poll 2 home_again

# Hardest: 63 strokes would take about 2.5 s with their sounds.
chord Alt f
key Right Up Return
check "End on Hardest draws the figure at once" end_draws 1.2 hardest
check "the count box names a longer difficulty" test "$(ink hardest)" -gt "$easy_ink"
check "the program is still running" game_alive

key Home
chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 5 && [[ $GAME_EXIT == 0 ]]'
