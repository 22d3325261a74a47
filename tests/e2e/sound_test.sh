#!/usr/bin/env bash
# What a player hears over whole rounds and their aftermath, recorded from the null sink's monitor on the
# server E2E_AUDIO_SERVER names, with nothing else playing: a figure's strokes, misses and a lost round, a
# won round, the next figure, then quiet. Every sound must be one of ours, whole, in the order the game
# plays them, and never at full scale.
source "$(dirname "$0")/lib.sh"
e2e_begin "sound-${E2E_AUDIO_SERVER:-pulseaudio}"
E2E_AUDIO_FEEDER=0
e2e_start_x 1280x800
require "the audio server starts" e2e_start_audio
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
require "Num Lock is on" set_numlock on

# What the game played, in order, as the test drove it: one word per sound.
expected=()
figure_sounds() { for _ in $(seq 15); do expected+=(stroke); done; }
figure_done() { shot "$1" && is_play "$1" && red_dot "$1"; }
count_digest() { region_digest "$1" $CB_VALUE; }

# stroke_directions NAME: the directions (0..7) in which a stroke leaves the dot.
stroke_directions() {
  local d out=() free=" $(free_directions "$1") "
  for d in 0 1 2 3 4 5 6 7; do [[ $free == *" $d "* ]] || out+=("$d"); done
  echo "${out[@]}"
}

# dead_end NAME D: the vertex one stroke from the dot in direction D has no other stroke.
dead_end() {
  local q=$((U / 4)) x=$((DOT_X + DIR_DX[$2] * U)) y=$((DOT_Y + DIR_DY[$2] * U)) e back=$((($2 + 4) % 8))
  for e in 0 1 2 3 4 5 6 7; do
    ((e == back)) && continue
    [[ $(vpixel "$1" $((x + DIR_DX[e] * q)) $((y + DIR_DY[e] * q))) == "$WHITE" ]] || return 1
  done
}

require "recording the sink" record_start sound

# ---- round 1 on Easy: the figure, fifteen misses, and a last press that erases but leaves the round lost --
key End
require "End draws the first figure" poll 10 figure_done fig1
figure_sounds
count16=$(count_digest fig1)
read -r -a free <<<"$(free_directions fig1)"
read -r -a taken <<<"$(stroke_directions fig1)"
require "the dot has a free direction and a stroke" test "${#free[@]}" -gt 0 -a "${#taken[@]}" -gt 0
for _ in $(seq 15); do
  key "${KP_OF_DIR[free[0]]}"
  expected+=(miss)
  # Far enough apart that a late key event does not cut one buzz with the next.
  sleep 0.45
done
key "${KP_OF_DIR[taken[0]]}"
expected+=(loss)
next_round() { shot "$1" && is_play "$1" && red_dot "$1" && [[ $(count_digest "$1") == "$count16" ]]; }
require "the lost round is followed by the next figure" poll 10 next_round fig2
figure_sounds

# ---- the next rounds: retrace each figure from its dot until one is won ----------------------------------
# Each move follows a stroke from the dot, shunning one into a dead end while another is there. Should that
# still strand a stroke, Home and End give a new game and a new figure.
points_digest() { region_digest "$1" $CB_POINTS; }
points0=$(points_digest fig2)
won=0
for attempt in 1 2 3 4 5 6; do
  for move in $(seq 16); do
    shot "move$move" && red_dot "move$move" || break
    read -r -a taken <<<"$(stroke_directions "move$move")"
    ((${#taken[@]} > 0)) || break
    pick=${taken[0]}
    for d in "${taken[@]}"; do
      dead_end "move$move" "$d" || { pick=$d; break; }
    done
    dot="$DOT_X $DOT_Y"
    before=$(count_digest "move$move")
    key "${KP_OF_DIR[pick]}"
    if ((move == 16)); then
      # The points go up before the win sound.
      poll 3 eval 'shot won && [[ $(points_digest won) != "$points0" ]]' && won=1
      break
    fi
    poll 3 eval 'shot after && [[ $(count_digest after) != "$before" ]] && red_dot after'
    if [[ "$DOT_X $DOT_Y" == "$dot" ]]; then
      expected+=(miss)
      sleep 0.45
      break
    fi
  done
  if ((won)); then
    expected+=(win)
    break
  fi
  log "attempt $attempt stranded a stroke after $((move - 1)) moves: a new game"
  key Home
  poll 5 eval 'shot home$attempt && is_home home$attempt'
  key End
  require "End draws a new figure" poll 10 figure_done "retry$attempt"
  figure_sounds
done
require "a round was won" test "$won" = 1
check "the won round is followed by the next figure" poll 10 next_round fig3
figure_sounds
key Home
check "Home ends the game" poll 5 eval 'shot end && is_home end'
sleep 3
record_stop

# ---- what the monitor heard ------------------------------------------------------------------------------
declare -A length
for s in stroke miss win loss; do length[$s]=$(sound_length "$s"); done
log "each sound alone (ms): stroke ${length[stroke]}, miss ${length[miss]}, win ${length[win]}, loss ${length[loss]}"
mapfile -t heard < <(heard_sounds "$REC_FILE")
log "heard (start_ms length_ms): ${heard[*]/%/;}"
log "expected: ${expected[*]}"
check "no sample at full scale" test "$(full_scale "$REC_FILE")" = 0
check "as many sounds as the game played (${#heard[@]} of ${#expected[@]})" test "${#heard[@]}" = "${#expected[@]}"
# Sound by sound: the one the game played at that place, within 5 ms of its own length.
wrong=()
for ((i = 0; i < ${#heard[@]} || i < ${#expected[@]}; i++)); do
  want=${expected[i]:-nothing}
  got=${heard[i]:-none}
  len=${got#* }
  if [[ $want == nothing || $got == none ]] ||
    ! awk -v a="$len" -v b="${length[$want]}" 'BEGIN { exit !(a - b <= 5 && b - a <= 5) }'; then
    wrong+=("#$((i + 1)) $want: $got")
  fi
done
check "each sound whole and in order${wrong:+ (not so: ${wrong[*]})}" test "${#wrong[@]}" = 0
last_end=$(tail -1 <<<"$(printf '%s\n' "${heard[@]}")" | awk '{ printf "%d", $1 + $2 }')
total_ms=$(($(stat -c %s "$REC_FILE") / 2 * 1000 / 22050))
check "quiet after the last sound (${last_end} of ${total_ms} ms)" test $((total_ms - last_end)) -ge 2500

chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 5 && [[ $GAME_EXIT == 0 ]]'
