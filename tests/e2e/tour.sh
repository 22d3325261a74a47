#!/usr/bin/env bash
# Plays the opening of a game on a virtual display and keeps screenshots of what a player sees.
#
#   tour.sh FOLDER [BINARY]
#
# Writes FOLDER/1-home.png, 2-figure.png, 3-round.png and 4-scores.png. Sound goes to a private null sink
# when PulseAudio is installed, and nowhere otherwise.
source "$(dirname "$0")/lib.sh"
folder=${1:?usage: tour.sh FOLDER [BINARY]}
[[ -n ${2:-} ]] && RETRAX_BIN=$2
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
e2e_begin tour
e2e_start_x 1280x800
if command -v pulseaudio >/dev/null && command -v pacat >/dev/null; then
  e2e_start_audio || e2e_no_audio
else
  e2e_no_audio
fi

require "the game starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
save_png home "$folder/1-home.png"

require "Num Lock is on" set_numlock on
key End
figure_shown() { shot figure && is_play figure && red_dot figure; }
require "End draws a figure" poll 10 figure_shown
save_png figure "$folder/2-figure.png"

# Retrace a few strokes from the dot: a key towards a stroke that leaves it erases that stroke.
erased=0
for _ in 1 2 3 4 5 6; do
  shot now
  red_dot now || break
  read -r -a free <<<"$(free_directions now)"
  dir=
  for d in 0 1 2 3 4 5 6 7; do
    [[ " ${free[*]} " == *" $d "* ]] || { dir=$d; break; }
  done
  [[ -n $dir ]] || break
  before=$(region_digest now $CB_VALUE)
  key "${KP_OF_DIR[dir]}"
  moved() { shot now && [[ $(region_digest now $CB_VALUE) != "$before" ]]; }
  poll 15 moved || break
  erased=$((erased + 1))
done
check "strokes were retraced ($erased)" test "$erased" -gt 0
shot round
save_png round "$folder/3-round.png"

key Home
home_again() { shot home2 && is_home home2; }
require "Home ends the game" poll 15 home_again
key F1
scores_shown() { shot scores && is_scores scores; }
require "F1 shows the scores" poll 15 scores_shown
save_png scores "$folder/4-scores.png"
key F1

chord Alt f
key x
check "the game ends cleanly" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
log "screenshots: $folder"
