#!/usr/bin/env bash
# Rounds under Wine as a player plays them: End draws an Easy figure with fifteen stroke sounds heard on the
# sink, presses by key and by click lower the Trace Count, a round lost and its pause, and a round won by
# retracing the figure from the screen with keypad keys and clicks.
source "$(dirname "$0")/lib.sh"
win_begin win_play
E2E_AUDIO_FEEDER=0
e2e_start_x 1280x800
require "the audio server starts" e2e_start_audio
win_start
require "Num Lock is on" set_numlock on

figure_done() { shot "$1" && is_play "$1" && red_dot "$1"; }
count_digest() { region_digest "$1" $CB_VALUE; }
points_digest() { region_digest "$1" $CB_POINTS; }
next_round() { shot "$1" && is_play "$1" && red_dot "$1" && [[ $(count_digest "$1") == "$count16" ]]; }
# press D: one move in direction D, by keypad key or, with "click", on the on-screen keypad.
press() {
  local k=${KP_OF_DIR[$1]#KP}
  if [[ ${2:-} == click ]]; then
    read -r l t r b <<<"${KPRECT[$k]}"
    click $(((l + r) / 2)) $(((t + b) / 2))
  else
    key "KP$k"
  fi
}

# ---- End on Easy: the figure stroke by stroke, a stroke sound after each of the first fifteen ------------
stroke_ms=$(burst_length stroke)
# Holes can move a few milliseconds of one stroke to its neighbour, so the strokes are heard whole together.
paced() {
  local s len total=0
  for s in "${strokes[@]}"; do
    read -r _ len _ <<<"$s"
    total=$((total + len))
  done
  log "heard ${total} ms of stroke sound, ${stroke_ms} ms each alone"
  ((total * 100 >= 15 * stroke_ms * 92 && total * 100 <= 15 * stroke_ms * 108)) &&
    ((${strokes[-1]%% *} - ${strokes[0]%% *} >= 14 * 35))
}
# A figure drawn while Wine's audio thread starved is drawn again: End on the Play screen gives the round up
# and draws the next one. Starved, Wine leaves holes in what the sink hears, or a stretch goes missing: once,
# in a CI run, a stroke cut after 15 ms, then 51 ms of silence where its rest and most of the next belonged.
# A fault of ours would show in all three figures.
new_figure() { figure_done fig1 && [[ $(region_digest fig1 $CB_ROUND) != "$round_before" ]]; }
round_before=none
for attempt in 1 2 3; do
  require "recording the sink" record_start figure$attempt
  key End
  require "End shows the Play screen with a figure and its red dot" poll 15 new_figure
  round_before=$(region_digest fig1 $CB_ROUND)
  sleep 0.3
  record_stop
  mapfile -t strokes < <(bursts "$REC_FILE" | whole_sounds "$stroke_ms")
  log "stroke sounds after End (start_ms heard_ms holes), each ${stroke_ms} ms alone: ${strokes[*]/%/;}"
  ((${#strokes[@]} == 15)) && paced && break
  ((attempt < 3)) || break
  holes=$(printf '%s\n' "${strokes[@]}" | awk '{ n += $3 } END { print n + 0 }')
  log "the sink heard ${#strokes[@]} stroke sounds and $holes hole(s): the next figure"
done
check "fifteen stroke sounds" test "${#strokes[@]}" = 15
check "the stroke sounds are heard whole, each after the one before" paced
check "the figure has a stroke at the dot" test "$(free_directions fig1 | wc -w)" -lt 8
count16=$(count_digest fig1)
round1=$(region_digest fig1 $CB_ROUND)

# ---- misses by click and by key lower the Trace Count; the sixteenth press loses the round ---------------
read -r -a free <<<"$(free_directions fig1)"
require "a direction with no stroke at the dot" test "${#free[@]}" -gt 0
before=$count16
require "recording the misses and the loss" record_start misses
press "${free[0]}" click
count_changed() { shot "$1" && [[ $(count_digest "$1") != "$before" ]]; }
check "a click on a keypad square that erases nothing lowers the count" poll 15 count_changed miss1
check "the dot stays where it was after a miss" red_dot miss1
before=$(count_digest miss1)
sleep 0.5
press "${free[0]}"
check "a keypad key that erases nothing lowers the count" poll 15 count_changed miss2
# Half a second apart, so that one late key event does not run two misses together.
for _ in $(seq 3 15); do
  sleep 0.5
  press "${free[0]}"
done
sleep 0.5
last_title=$(title)
press "${free[0]}"
sleep 0.6
key F1
shot pause
check "F1 in the pause after the round does not open the Scores screen" is_play pause
check "the next round starts with a full count" poll 10 next_round fig2
check "the round cell changed" test "$(region_digest fig2 $CB_ROUND)" != "$round1"
record_stop
miss_ms=$(burst_length miss 600 25)
loss_ms=$(burst_length loss 600 25)
mapfile -t pieces < <(bursts "$REC_FILE" 600 25)
log "sounds of the presses (start_ms length_ms), a miss ${miss_ms} ms alone, the loss sound ${loss_ms} ms: ${pieces[*]/%/;}"
# A miss that a quick next press cut short, or two that touch, still count by their length.
misses=$(printf '%s\n' "${pieces[@]}" | awk -v m="$miss_ms" '$2 >= m * 0.6 && $2 < m * 2.6 { n += int(($2 + m / 2) / m) } END { print n + 0 }')
check "a miss sound for each of the first fifteen presses (heard $misses)" test "$misses" -ge 15
# The loss sound is the last before the silence that leads to the next figure: its pieces, no more than
# 200 ms apart (a hole; the misses were half a second apart), make it. The last press's miss sound, cut short
# by the loss sound that starts at once, may run into it. Wine drops what its starved audio thread could not
# play in time, so on a busy machine some of the loss sound can be missing (a third of it once, in a CI run of
# the whole suite): half of it, with one piece longer than any miss (300 ms), is still the loss sound.
loss=$(printf '%s\n' "${pieces[@]}" | awk -v want="$loss_ms" -v m="$miss_ms" '
  { s[NR] = $1; l[NR] = $2 }
  END {
    g = NR
    for (i = 1; i < NR; i++) if (s[i + 1] - s[i] - l[i] >= 1500) g = i
    total = l[g]; longest = l[g]
    for (j = g; j > 1 && s[j] - s[j - 1] - l[j - 1] <= 200 && total + l[j - 1] <= want * 1.1 + m; j--) {
      total += l[j - 1]; if (l[j - 1] > longest) longest = l[j - 1]
    }
    if (longest >= 300 && total >= want * 0.5) print total
  }')
check "the loss sound after them" test -n "$loss"

# ---- a round won: retrace the figure from what the screen shows, keys and clicks in turn -----------------
won=0
shot=fig2
for attempt in $(seq 12); do
  points0=$(points_digest "$shot")
  stranded=0
  for move in $(seq 16); do
    read -r -a trail <<<"$(figure_trail)"
    ((${#trail[@]} > 0)) || { stranded=1; break; }
    before=$(count_digest "$shot")
    dot="$DOT_X $DOT_Y"
    if ((move % 2)); then press "${trail[0]}"; else press "${trail[0]}" click; fi
    if ((move == 16)); then
      poll 15 eval 'shot won && [[ $(points_digest won) != "$points0" ]]' && won=1
      break
    fi
    shot=move$move
    poll 15 eval 'shot $shot && [[ $(count_digest $shot) != "$before" ]] && red_dot $shot' || { stranded=1; break; }
    [[ "$DOT_X $DOT_Y" == "$dot" ]] && { stranded=1; break; }
  done
  ((won)) && break
  log "attempt $attempt did not retrace its figure: a new game"
  key Home
  poll 15 eval 'shot home$attempt && is_home home$attempt'
  key End
  shot=retry$attempt
  require "End draws a new figure" poll 15 figure_done "$shot"
  count16=$(count_digest "$shot")
done
check "a round is won by keys and clicks, and its points shown" test "$won" = 1
check "the won round is followed by the next figure" poll 10 next_round fig3

key Home
check "Home ends the game" poll 15 eval 'shot end && is_home end'
chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
