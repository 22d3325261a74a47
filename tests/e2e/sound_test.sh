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

# ---- the next rounds: retrace a figure from its dot until one is won -------------------------------------
# Each move is the first of a way round every stroke still on the screen, found anew after each move. A
# stroke laid twice shows once, so the way may be wrong or missing (then a stroke that does not lead into a
# dead end): a stranded figure gives way to a new game and a new figure (Home, End).
points_digest() { region_digest "$1" $CB_POINTS; }
won=0
lost=0
shot=fig2
for attempt in $(seq 16); do
  points0=$(points_digest "$shot")
  for move in $(seq 16); do
    read -r -a trail <<<"$(figure_trail)"
    if ((${#trail[@]} > 0)); then
      pick=${trail[0]}
    else
      read -r -a taken <<<"$(stroke_directions "$shot")"
      ((${#taken[@]} > 0)) || break
      pick=${taken[0]}
      for d in "${taken[@]}"; do
        dead_end "$shot" "$d" || { pick=$d; break; }
      done
    fi
    dot="$DOT_X $DOT_Y"
    before=$(count_digest "$shot")
    key "${KP_OF_DIR[pick]}"
    if ((move == 16)); then
      # The points go up before the win sound; the last press leaving a stroke loses the round.
      poll 6 eval 'shot won && [[ $(points_digest won) != "$points0" ]]' && won=1 || lost=1
      break
    fi
    shot=move$move
    poll 15 eval 'shot $shot && [[ $(count_digest $shot) != "$before" ]] && red_dot $shot'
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
  shot=retry$attempt
  if ((lost)); then
    # After the pause comes the next round's figure, or the Home page after the sixth.
    expected+=(loss)
    lost=0
    log "attempt $attempt lost its round"
    after_loss() { next_round "$shot" || is_home "$shot"; }
    require "the lost round is followed by the next figure or the Home page" poll 10 after_loss
    if is_home "$shot"; then
      key End
      require "End draws a new figure" poll 10 figure_done "$shot"
    fi
    figure_sounds
    continue
  fi
  log "attempt $attempt stranded a stroke after $move moves: a new game"
  key Home
  poll 15 eval 'shot home$attempt && is_home home$attempt'
  key End
  require "End draws a new figure" poll 10 figure_done "$shot"
  figure_sounds
done
require "a round was won" test "$won" = 1
check "the won round is followed by the next figure" poll 10 next_round fig3
figure_sounds
key Home
check "Home ends the game" poll 15 eval 'shot end && is_home end'

# ---- the first figure of a game after 5 s of quiet: the idle stream has closed (PulseAudio) or been corked
# (PipeWire), and the first stroke comes with the stream's return -------------------------------------------
sleep 5.5
quiet_from=${#expected[@]}
key End
check "End after 5 s of quiet draws a figure" poll 10 figure_done quiet
figure_sounds
key Home
poll 15 eval 'shot end2 && is_home end2'
sleep 3
record_stop

# ---- what the monitor heard ------------------------------------------------------------------------------
declare -A length
for s in stroke miss win loss; do length[$s]=$(sound_length "$s"); done
log "each sound alone (ms): stroke ${length[stroke]}, miss ${length[miss]}, win ${length[win]}, loss ${length[loss]}"
mapfile -t pieces < <(heard_sounds "$REC_FILE")
log "heard (start_ms length_ms): ${pieces[*]/%/;}"
log "expected: ${expected[*]}"
check "no sample at full scale" test "$(full_scale "$REC_FILE")" = 0
# A server that misses cycles of its graph leaves holes in a sound or loses its tail (PipeWire, now and then,
# more often on a busy machine; its own pw-play does it too, docs/performance.md). The game writes a whole sound
# at once, so silence inside a sound, or after a short one where nothing of ours began, is the server's.
# Pieces that together make the sound expected at that place, with no hole longer than two cycles, count as
# that sound; what the server dropped is reported. A sound cut by the next one, or longer than its own, is ours.
wants=()
for want in "${expected[@]}"; do wants+=("$want ${length[$want]}"); done
mapfile -t heard < <(printf '%s\n' "${wants[@]}" | awk -v pieces="$(printf '%s\n' "${pieces[@]}")" '
  BEGIN { n = split(pieces, line, "\n"); for (i = 1; i <= n; i++) { split(line[i], f, " "); s[i] = f[1]; l[i] = f[2] } i = 1 }
  { want = $2
    if (i > n) next
    start = s[i]; end = s[i] + l[i]; heard = l[i]; holes = 0
    # Take the next piece in while it brings what was heard of the sound closer to its length.
    while (i < n && heard < want - 5 && s[i + 1] - end <= 45 && heard + l[i + 1] <= want + 5) {
      i++; holes++; end = s[i] + l[i]; heard += l[i]
    }
    # free: from its start to the start of the next piece, the room it had before anything else began.
    printf "%.1f %.1f %.1f %.1f %d\n", start, end - start, heard, (i < n ? s[i + 1] - start : 1e9), holes; i++ }
  END { for (; i <= n; i++) printf "%.1f %.1f %.1f 1e9 0\n", s[i], l[i], l[i] }')
holes=$(printf '%s\n' "${heard[@]}" | awk '{ h += $5 } END { print h + 0 }')
((holes == 0)) || log "note: $holes hole(s) inside sounds: the server missed a cycle"
# Where the server dropped samples, a stroke it skipped or ran through can also look cut or missing: such a
# failure is told apart (status 3), and run again once (tests/e2e/again_if_server_dropped.sh).
dropped=()
# Under the sanitizer on PipeWire, with busy loops beside it, the server was seen missing a cycle thirty times
# in a run, and its pieces of one stroke could no longer be told from a stroke cut short, twice in a row. There
# the shapes are noted, not judged: the sanitizer's part is the memory checks, and the build without it judges
# every shape on both servers. The count is judged everywhere.
judge_shapes=1
[[ -n ${E2E_SANITIZED:-} && ${E2E_AUDIO_SERVER:-} == pipewire ]] && judge_shapes=
shape_check() {
  if [[ -z $judge_shapes ]]; then
    "${@:2}" || log "note (not judged under the sanitizer on PipeWire): $1"
    return 0
  fi
  check "$@" && return 0
  ((holes > 0 || ${#dropped[@]} > 0)) && E2E_SERVER_FAILS=$((${E2E_SERVER_FAILS:-0} + 1))
  return 1
}
# whole SPAN HEARD FREE HOLES WANT: 0 whole, 1 whole but for samples the server dropped, 2 not the sound.
whole() {
  awk -v span="$1" -v heard="$2" -v free="$3" -v holes="$4" -v want="$5" 'BEGIN {
    if ((span - want <= 5.05 && want - span <= 5.05) || (heard - want <= 5.05 && want - heard <= 5.05)) exit 0
    if (heard <= want + 5.05 && free >= want - 2) exit 1
    exit 2 }'
}
check "as many sounds as the game played (${#heard[@]} of ${#expected[@]})" test "${#heard[@]}" = "${#expected[@]}" ||
  { ((holes > 0 || ${#dropped[@]} > 0)) && E2E_SERVER_FAILS=$((${E2E_SERVER_FAILS:-0} + 1)); }
# Sound by sound: the one the game played at that place, within 5 ms of its own length, from its first to
# its last sample or by what was heard of it.
wrong=()
for ((i = 0; i < ${#heard[@]} || i < ${#expected[@]}; i++)); do
  want=${expected[i]:-nothing}
  got=${heard[i]:-none}
  verdict=2
  if [[ $want != nothing && $got != none ]]; then
    read -r _ span got_heard free holes_in <<<"$got"
    whole "$span" "$got_heard" "$free" "$holes_in" "${length[$want]}" && verdict=0 || verdict=$?
  fi
  case $verdict in
    1) dropped+=("#$((i + 1)) $want: $got") ;;
    2) wrong+=("#$((i + 1)) $want: $got") ;;
  esac
done
((${#dropped[@]} == 0)) || log "note: the server dropped samples of ${#dropped[@]} sound(s): ${dropped[*]}"
shape_check "each sound whole and in order${wrong:+ (not so: ${wrong[*]})}" test "${#wrong[@]}" = 0
# The figure after the quiet on its own: its fifteen strokes, none cut, merged or missing.
quiet_wrong=()
for ((i = quiet_from; i < quiet_from + 15; i++)); do
  got=${heard[i]:-none}
  verdict=2
  if [[ $got != none ]]; then
    read -r _ span got_heard free holes_in <<<"$got"
    whole "$span" "$got_heard" "$free" "$holes_in" "${length[stroke]}" && verdict=0 || verdict=$?
  fi
  ((verdict < 2)) || quiet_wrong+=("#$((i - quiet_from + 1)): $got")
done
shape_check "after 5 s of quiet, 15 whole strokes${quiet_wrong:+ (not so: ${quiet_wrong[*]})}" test "${#quiet_wrong[@]}" = 0
last_end=$(tail -1 <<<"$(printf '%s\n' "${heard[@]}")" | awk '{ printf "%d", $1 + $2 }')
total_ms=$(($(stat -c %s "$REC_FILE") / 2 * 1000 / 22050))
check "quiet after the last sound (${last_end} of ${total_ms} ms)" test $((total_ms - last_end)) -ge 2500

chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
