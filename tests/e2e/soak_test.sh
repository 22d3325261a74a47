#!/usr/bin/env bash
# A soak: thousands of random real keys, clicks and window sizes against the running program. It must stay
# responsive, keep its resident memory within a small bound, and still exit cleanly.
source "$(dirname "$0")/lib.sh"
e2e_begin soak
e2e_start_x 1280x800
e2e_start_audio
EVENTS=${SOAK_EVENTS:-3000}
BATCH=100
RSS_GROWTH_LIMIT_KB=${SOAK_RSS_GROWTH_KB:-24576}
# Memory is kept per window size (fonts and text measures): it rises with each new size, then levels off. So
# the soak uses a fixed set of sizes and measures growth from a third of the way in; a leak keeps rising.
MEASURE_AT=$((EVENTS / 3 / BATCH * BATCH))
RANDOM=${SOAK_SEED:-$$}
log "seed $RANDOM, $EVENTS events"

# The bound is about leaks. Once glibc has freed a large block it raises its mmap threshold, and framebuffers
# of later sizes stay in the heap after they are freed: tens of MB after one big window that look like growth.
# A fixed threshold takes that out of the measurement (the figures without it are the benchmark's business).
export MALLOC_MMAP_THRESHOLD_=131072
require "the program starts" e2e_start_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
MENU_H=$((VIEW_Y - WIN_Y))

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status"; }

# settled_rss_kb: at the full screen size, after an exposure, the least of a few samples.
settled_rss_kb() {
  local least="" r
  xrefresh
  for _ in 1 2 3 4; do
    sleep 0.5
    r=$(rss_kb)
    [[ -z $least || $r -lt $least ]] && least=$r
  done
  echo "$least"
}

other_windows() {
  xdotool search --all --pid "$GAME_PID" --onlyvisible --name '' 2>/dev/null | grep -vx "$GAME_WIN"
}

# close_dialogs: Escape into each modal window that is open (names dialog, message box), newest first, since
# the newest blocks the others, until none is.
close_dialogs() {
  local w
  for _ in 1 2 3 4 5 6; do
    [[ -n $(other_windows) ]] || return 0
    for w in $(other_windows | sort -rn); do
      xdotool windowfocus --sync "$w" 2>/dev/null
      key Escape
    done
    sleep 0.3
  done
  local left
  left=$(other_windows)
  [[ -z $left ]] && return 0
  for w in $left; do
    log "still open: window $w \"$(title "$w")\" $(xwininfo -id "$w" | awk '/geometry/ {print $2}')"
  done
  return 1
}

# responsive LIMIT: a key that only refreshes the title changes it within LIMIT seconds (the title shows
# seconds, so first wait for the clock to pass the title's own second).
responsive() {
  local limit=$1 before t0
  close_dialogs || return 1
  focus_game
  before=$(title) || return 1
  poll 2 eval '[[ "$(date +%T)" != "$(grep -o "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]" <<<"$before")" ]]'
  t0=$(now_ms)
  while (($(now_ms) - t0 < limit * 1000)); do
    # A click just before may still be opening its dialog, which then takes the keys: close it when it shows.
    if [[ -n $(other_windows) ]]; then
      close_dialogs || return 1
      focus_game
    fi
    key KP5
    poll 0.5 eval '[[ "$(title)" != "$before" ]]' && return 0
  done
  return 1
}

restore_size() {
  xdotool windowsize "$GAME_WIN" "$SCREEN_W" "$SCREEN_H" 2>/dev/null
  poll 5 eval 'window_geometry "$GAME_WIN" && [[ $WIN_W == "$SCREEN_W" && $WIN_H == "$SCREEN_H" ]]'
}

# Warm up every path once, so that the baseline holds what any long session holds.
require "Num Lock is on" set_numlock on
key End
sleep 1
key KP6 KP3 KP2 F1 F1 Delete Insert Home F1 F1
click $((VIEW_W / 2)) $((VIEW_H / 2))
sleep 0.5
close_dialogs
xdotool windowsize "$GAME_WIN" 3000 2000
sleep 0.5
require "back to the full screen size" restore_size
require "responsive after the warm-up" responsive 10
base_rss=$(rss_kb)
log "resident memory after the warm-up: $base_rss kB"

keys=(23 67 115 110 118 119 87 88 89 83 84 85 79 80 81 77 36 22 65 38 56 54 40 10 11 19 68 69 71 72 111 113 114 116 112 117 66)
# A fixed set, odd sizes among them: memory kept per size fills up within the first third and then holds.
sizes=("1 1" "40 30" "200 60" "320 200" "641 479" "1000 640" "1280 800" "1333 777" "1920 1080" "2561 1439"
  "3840 2160" "7680 4320")
sent=0
window_geometry "$GAME_WIN"
while ((sent < EVENTS)); do
  for ((i = 0; i < BATCH; i++)); do
    r=$((RANDOM % 100))
    if ((r < 60)); then
      xdotool key --delay 0 "${keys[RANDOM % ${#keys[@]}]}"
    elif ((r < 75)); then
      # a keypad square of the current size
      layout_for "$WIN_W" $((WIN_H - MENU_H))
      read -r l t rr b <<<"${KPRECT[$((RANDOM % 2 ? 1 + RANDOM % 4 : 6 + RANDOM % 4))]}"
      xdotool mousemove "$((WIN_X + l + 2))" "$((WIN_Y + MENU_H + t + 2))" click 1
    elif ((r < 95)); then
      xdotool mousemove $((WIN_X + RANDOM % (WIN_W > 0 ? WIN_W : 1))) \
        $((WIN_Y + MENU_H + RANDOM % (WIN_H > MENU_H ? WIN_H - MENU_H : 1))) click 1
    else
      s=${sizes[RANDOM % ${#sizes[@]}]}
      xdotool windowsize "$GAME_WIN" $s
      # The program may keep a minimum size: clicks go by the size it took.
      poll 1 eval 'window_geometry "$GAME_WIN" && [[ "$WIN_W $WIN_H" == "$s" ]]' || window_geometry "$GAME_WIN"
    fi
    sent=$((sent + 1))
    # A modal dialog takes the keys meant for the game; now and then it is closed as a player would.
    if ((RANDOM % 20 == 0)) && [[ -n $(other_windows) ]]; then
      xdotool windowfocus "$(other_windows | head -1)" 2>/dev/null
      key "$( ((RANDOM % 2)) && echo Return || echo Escape)"
      focus_game
    fi
  done
  if ! game_alive; then
    check "the program survives $sent random events" false
    break
  fi
  if ! responsive 30; then
    check "responsive after $sent random events" false
    shot unresponsive
    break
  fi
  log "$sent events: responsive, resident $(rss_kb) kB"
  if ((sent == MEASURE_AT)); then
    restore_size && responsive 30
    mid_rss=$(settled_rss_kb)
    log "resident memory at the full screen size after $sent events: $mid_rss kB"
  fi
done
check "the program survived every event" game_alive

require "back to the full screen size at the end" restore_size
require "responsive at the end" responsive 30
end_rss=$(settled_rss_kb)
log "resident memory: $base_rss kB after the warm-up, ${mid_rss:-?} kB after $MEASURE_AT events, $end_rss kB after $sent"
if [[ -z ${E2E_SANITIZED:-} ]]; then
  check "resident memory grew by less than $((RSS_GROWTH_LIMIT_KB / 1024)) MB over the last two thirds" \
    test $((end_rss - ${mid_rss:-base_rss})) -lt "$RSS_GROWTH_LIMIT_KB"
fi

close_dialogs
focus_game
chord Alt f
key x
check "File > Exit ends the program with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'
