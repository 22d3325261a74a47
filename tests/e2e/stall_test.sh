#!/usr/bin/env bash
# The audio server, E2E_AUDIO_SERVER's, stops answering (kill -STOP) once the game's idle stream has closed
# (corked): an Easy figure is drawn without waiting for the server beyond its first stroke, the game answers
# keys throughout, and once the server runs again (kill -CONT) it holds no stream of ours.
source "$(dirname "$0")/lib.sh"
e2e_begin "stall-${E2E_AUDIO_SERVER:-pulseaudio}"
E2E_AUDIO_FEEDER=0
e2e_start_x 1280x800
require "the audio server starts" e2e_start_audio
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
require "Num Lock is on" set_numlock on
figure_shown() { shot "$1" && is_play "$1" && red_dot "$1"; }
switched() { shot "$1" && "$2" "$1"; }

# timed KEY NAME TEST: KEY, then the ms until TEST holds for screenshot NAME.
timed() {
  local t0
  t0=$(now_ms)
  key "$1"
  poll 10 switched "$2" "$3" || return 1
  echo $(($(now_ms) - t0))
}
# How long a key takes to show its answer here, with no sound: F1 to the Scores screen and back.
ref_a=$(timed F1 ref_scores is_scores) && ref_b=$(timed F1 ref_home is_home)
require "F1 there and back answers" test -n "$ref_a" -a -n "${ref_b:-}"
REF_MS=$((ref_a > ref_b ? ref_a : ref_b))
log "a key's answer without sound: $REF_MS ms"

# A figure with its sounds, timed as the stalled one below, then quiet until the stream is idle.
t0=$(now_ms)
key End
require "End draws a figure with the server running" poll 10 figure_shown fig1
running_ms=$(($(now_ms) - t0))
log "End to the drawn figure with the server running: $running_ms ms"
key Home
require "Home again" poll 15 eval 'shot home1 && is_home home1'
sleep 5.5
our_streams() { pactl list sink-inputs 2>/dev/null | grep -c 'application.name = "RETRAX"'; }
log "our streams before the stall: $(our_streams)"

server_pids=()
for f in "$E2E_AUDIO_DIR"/pid "$E2E_AUDIO_DIR"/pipewire.pid "$E2E_AUDIO_DIR"/wireplumber.pid \
  "$E2E_AUDIO_DIR"/pipewire-pulse.pid; do
  [[ -f $f ]] && server_pids+=("$(cat "$f")")
done
require "the server's processes are known" test "${#server_pids[@]}" -gt 0
kill -STOP "${server_pids[@]}"

# The first stroke waits for the server's answer as long as a sound ever does (139 ms); after that no stroke
# waits for it, and each is held for its own 39 ms at most (a slow server's sounds still go to it) until the
# server is given up: about the pace with the server running. Before, each stroke waited for a 1 s stream-open
# timeout: 15 s.
t0=$(now_ms)
key End
check "End draws the figure while the server is stopped" poll 10 figure_shown fig2
figure_ms=$(($(now_ms) - t0))
limit=$((3 * REF_MS + 139 + running_ms * 3 / 2))
log "End to the drawn figure with the server stopped: $figure_ms ms (allowed $limit ms)"
check "the figure waits for no server answer beyond the first stroke" test "$figure_ms" -lt "$limit"

# Keys are answered throughout: a miss (its sound is asynchronous) and F1 there and back.
read -r -a free <<<"$(free_directions fig2)"
require "the dot has a free direction" test "${#free[@]}" -gt 0
count0=$(region_digest fig2 $CB_VALUE)
t0=$(now_ms)
key "${KP_OF_DIR[free[0]]}"
counted() { shot miss && [[ $(region_digest miss $CB_VALUE) != "$count0" ]]; }
check "a miss is counted while the server is stopped" poll 15 counted
log "a miss answered in $(($(now_ms) - t0)) ms"
scores_ms=$(timed F1 stalled_scores is_scores)
back_ms=$(timed F1 stalled_play is_play)
log "F1 there and back while the server is stopped: $scores_ms and $back_ms ms"
check "F1 there and back answer while the server is stopped" \
  test -n "$scores_ms" -a -n "$back_ms" -a "${scores_ms:-99999}" -lt $((3 * REF_MS + 500)) \
  -a "${back_ms:-99999}" -lt $((3 * REF_MS + 500))

# The server is given up once it has owed an answer for 2 s.
sleep 2.5
kill -CONT "${server_pids[@]}"
sleep 2
check "the server answers again" pactl info
left=$(our_streams)
check "no stream of ours is left on the server ($left)" test "$left" = 0
check "the program is still running" game_alive

chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
