#!/usr/bin/env bash
# The audio server, E2E_AUDIO_SERVER's, dies while a figure is drawn with its sounds: the figure is finished,
# the game goes on silently without waiting for sounds, and the program still exits cleanly.
source "$(dirname "$0")/lib.sh"
e2e_begin "audio-lost-${E2E_AUDIO_SERVER:-pulseaudio}"
E2E_AUDIO_FEEDER=0
e2e_start_x 1280x800
require "the audio server starts" e2e_start_audio
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
require "Num Lock is on" set_numlock on
figure_shown() { shot "$1" && is_play "$1" && red_dot "$1"; }

key End
sleep 0.2
for f in "$E2E_AUDIO_DIR"/*.pid "$E2E_AUDIO_DIR"/pid; do
  [[ -f $f ]] && kill -9 "$(cat "$f")" 2>/dev/null
done
check "the figure is finished after the server died" poll 10 figure_shown lost1
check "the program is still running" game_alive

# Silently, a round lost by misses goes straight to the pause and the next round.
read -r -a free <<<"$(free_directions lost1)"
require "a direction with no stroke at the dot" test "${#free[@]}" -gt 0
count16=$(region_digest lost1 $CB_VALUE)
for _ in $(seq 16); do key "${KP_OF_DIR[free[0]]}"; done
next_round() { shot "$1" && is_play "$1" && red_dot "$1" && [[ $(region_digest "$1" $CB_VALUE) == "$count16" ]]; }
check "the lost round is followed by the next one" poll 10 next_round lost2
key End
check "End draws another figure" poll 10 figure_shown lost3

chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
