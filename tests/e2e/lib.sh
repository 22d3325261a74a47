# The end-to-end harness: a private X server, audio server and game, driven by real X events. Sourced, not run.
#
# A script sources this file, calls e2e_begin, then starts what it needs (e2e_start_x, e2e_start_audio,
# e2e_start_game) and drives the game with the helpers below. Every wait is a bounded poll; everything
# started here is stopped on exit, whatever the exit. Needs: Xvfb, xdotool, xset, xprop, ImageMagick,
# PulseAudio with pactl/parec (PipeWire with wireplumber, pipewire-pulse and dbus-daemon for its runs), sox,
# od, awk.

set -uo pipefail

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_ROOT=$(cd "$E2E_HERE/../.." && pwd)
E2E_FAILS=0
E2E_PIDS=()

# X keycodes of the standard evdev keymap that Xvfb loads. Keys go by keycode: a key name makes xdotool
# switch Num Lock by itself to reach a keypad symbol. A one-digit number is a digit key to xdotool, so Escape
# (keycode 9) goes by name: it is no keypad key.
declare -A KC=(
  [Escape]=Escape [Return]=36 [Tab]=23 [Alt]=64 [Ctrl]=37 [Shift]=50 [F1]=67 [F4]=70 [NumLock]=77
  [Home]=110 [End]=115 [Insert]=118 [Delete]=119 [Left]=113 [Right]=114 [Up]=111 [Down]=116
  [a]=38 [f]=41 [x]=53 [BackSpace]=22
  [KP1]=87 [KP2]=88 [KP3]=89 [KP4]=83 [KP5]=84 [KP6]=85 [KP7]=79 [KP8]=80 [KP9]=81
)
# Keypad key of each direction 0..7 (right, down-right, down, down-left, left, up-left, up, up-right).
KP_OF_DIR=(KP6 KP3 KP2 KP1 KP4 KP7 KP8 KP9)
DIR_DX=(1 1 0 -1 -1 -1 0 1)
DIR_DY=(0 1 1 1 0 -1 -1 -1)

log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }

# check DESCRIPTION COMMAND...: runs the command; a failure is counted and reported, and the test goes on.
# Returns the command's verdict.
check() {
  local what=$1
  shift
  if "$@"; then
    log "ok:   $what"
  else
    log "FAIL: $what"
    E2E_FAILS=$((E2E_FAILS + 1))
    return 1
  fi
}

# require DESCRIPTION COMMAND...: like check, but later steps make no sense without it.
require() {
  local what=$1
  shift
  if "$@"; then
    log "ok:   $what"
  else
    log "FAIL: $what (cannot go on)"
    E2E_FAILS=$((E2E_FAILS + 1))
    exit 1
  fi
}

# poll TIMEOUT_SECONDS COMMAND...: true as soon as the command succeeds, false when time is up.
poll() {
  local limit=$1
  shift
  local end_ns
  # Milliseconds from awk (mawk's %d stops at 2^31), nanoseconds in bash.
  end_ns=$(($(date +%s%N) + $(awk -v s="$limit" 'BEGIN { printf "%d", s * 1000 }') * 1000000))
  while :; do
    "$@" && return 0
    (($(date +%s%N) > end_ns)) && return 1
    sleep 0.05
  done
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The binary under test: RETRAX_BIN, or the usual build directories.
e2e_find_binary() {
  if [[ -n ${RETRAX_BIN:-} ]]; then
    echo "$RETRAX_BIN"
    return
  fi
  local b
  for b in "$E2E_ROOT"/build/app/retrax "$E2E_ROOT"/build-*/app/retrax; do
    [[ -x $b ]] && { echo "$b"; return; }
  done
  echo "no retrax binary: set RETRAX_BIN" >&2
  return 1
}

e2e_cleanup() {
  local rc=$?
  local i pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
  if [[ -n ${E2E_AUDIO_DIR:-} ]]; then
    bash "$E2E_ROOT/tests/support/audio-server.sh" stop "$E2E_AUDIO_DIR" >/dev/null 2>&1 || true
  fi
  if ((rc == 0 && E2E_FAILS == 0)) && [[ -z ${E2E_KEEP:-} ]]; then
    rm -rf "$E2E_WORK"
  else
    log "artefacts kept in $E2E_WORK"
  fi
  ((rc == 0 && E2E_FAILS > 0)) && rc=1
  # A test that failed only where the audio server was seen dropping samples says so by its status.
  ((rc == 1 && E2E_FAILS > 0 && E2E_FAILS == ${E2E_SERVER_FAILS:-0})) && rc=3
  exit "$rc"
}

# e2e_begin NAME: a work folder (E2E_OUT/NAME when E2E_OUT is set) and the exit trap.
e2e_begin() {
  local name=$1
  if [[ -n ${E2E_OUT:-} ]]; then
    E2E_WORK=$E2E_OUT/$name
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_WORK"
  else
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/retrax-e2e-$name.XXXXXX")
  fi
  E2E_BIN=$(e2e_find_binary) || exit 1
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
  unset WAYLAND_DISPLAY
  export LC_ALL=C.UTF-8
}

# e2e_start_x [WxH]: Xvfb on a free display, no window manager; exports DISPLAY.
e2e_start_x() {
  local size=${1:-1280x800}
  local fdfile=$E2E_WORK/display
  : >"$fdfile"
  Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset 9>"$fdfile" 2>"$E2E_WORK/xvfb.log" &
  E2E_PIDS+=($!)
  poll 10 test -s "$fdfile" || { log "Xvfb did not start"; cat "$E2E_WORK/xvfb.log" >&2; return 1; }
  export DISPLAY=:$(tr -d '\n' <"$fdfile")
  poll 10 xset q >/dev/null 2>&1 || { log "display $DISPLAY does not answer"; return 1; }
  SCREEN_W=${size%x*}
  SCREEN_H=${size#*x}
}

# e2e_start_audio: a private audio server with a null sink: E2E_AUDIO_SERVER picks PulseAudio (pulseaudio,
# the default, with a silent feeder stream unless E2E_AUDIO_FEEDER=0) or PipeWire (pipewire).
e2e_start_audio() {
  E2E_AUDIO_DIR=$E2E_WORK/pulse
  local line
  local env
  env=$(AUDIO_SERVER=${E2E_AUDIO_SERVER:-pulseaudio} AUDIO_SERVER_FEEDER=${E2E_AUDIO_FEEDER:-1} \
    bash "$E2E_ROOT/tests/support/audio-server.sh" start "$E2E_AUDIO_DIR") || return 1
  while IFS= read -r line; do
    export "${line?}"
  done <<<"$env"
  E2E_SINK=$RETRAX_NULL_SINK
}

# e2e_no_audio: the game finds no audio server at all.
e2e_no_audio() {
  export PULSE_SERVER=unix:$E2E_WORK/no-such-server
  export PULSE_RUNTIME_PATH=$E2E_WORK/no-pulse XDG_RUNTIME_DIR=$E2E_WORK/no-runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset PIPEWIRE_REMOTE
}

game_alive() { kill -0 "$GAME_PID" 2>/dev/null; }

find_main_window() {
  local w
  w=$(xdotool search --all --pid "$GAME_PID" --onlyvisible --name 'RETRAX' 2>/dev/null | head -1)
  [[ -n $w ]] || return 1
  GAME_WIN=$w
}

# launch_game PLATFORM [ARGS]: starts the program on a Qt platform, in the background; sets GAME_PID.
launch_game() {
  local platform=$1
  shift
  GAME_EXIT=
  QT_QPA_PLATFORM=$platform "$E2E_BIN" "$@" >"$E2E_WORK/game.out" 2>"$E2E_WORK/game.err" &
  GAME_PID=$!
  E2E_PIDS+=("$GAME_PID")
  GAME_START_MS=$(now_ms)
}

# e2e_start_game [ARGS]: starts the program and waits for its main window; sets GAME_PID and GAME_WIN.
e2e_start_game() {
  launch_game xcb "$@"
  if ! poll 20 find_main_window; then
    log "no main window (alive: $(game_alive && echo yes || echo no))"
    return 1
  fi
  focus_game
}

# focus_game: gives the main window the input focus, the one thing a window manager would do for it here.
# Without it, X's focus follows the pointer and Qt never counts the window active: no menu mnemonics.
focus_game() {
  pointer_to $((SCREEN_W / 2)) $((SCREEN_H / 2))
  xdotool windowfocus --sync "$GAME_WIN" 2>/dev/null
}

# wait_game_exit SECONDS: waits for the program to end; GAME_EXIT is its exit status.
wait_game_exit() {
  poll "$1" bash -c "! kill -0 $GAME_PID 2>/dev/null" || return 1
  wait "$GAME_PID"
  GAME_EXIT=$?
  return 0
}

# ---- keyboard and mouse --------------------------------------------------------------------------------

# key NAME...: one press and release each, by keycode.
key() {
  local k
  for k in "$@"; do
    xdotool key --delay 0 "${KC[$k]}"
  done
}

# chord MOD NAME [SECONDS]: the key NAME while MOD is held; NAME stays down SECONDS, as a finger's would.
chord() {
  if [[ -n ${3:-} ]]; then
    xdotool keydown "${KC[$1]}" keydown "${KC[$2]}" sleep "$3" keyup "${KC[$2]}" keyup "${KC[$1]}"
  else
    xdotool keydown "${KC[$1]}" key "${KC[$2]}" keyup "${KC[$1]}"
  fi
}

numlock_state() { xset q | sed -n 's/.*Num Lock: *\([a-z]*\).*/\1/p'; }

# set_numlock on|off: presses Num Lock when needed and waits until the server reports the state.
set_numlock() {
  local want=$1
  [[ $(numlock_state) == "$want" ]] && return 0
  key NumLock
  poll 15 bash -c '[[ $(xset q | sed -n "s/.*Num Lock: *\([a-z]*\).*/\1/p") == '"$want"' ]]'
}

# pointer_to X Y: moves the pointer to a screen point and waits until it is there. (xdotool's --sync waits
# 15 s for a move to where the pointer already is.)
pointer_to() {
  # The window under the pointer may close while xdotool asks about it, and then it prints no position.
  local X= Y= SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [[ $X == "$1" && $Y == "$2" ]] || xdotool mousemove --sync "$1" "$2"
}

# Device pixels per logical pixel of the program (QT_SCALE_FACTOR); client points below are logical, each
# taken at the first device pixel that shows it.
E2E_SCALE=${E2E_SCALE:-1}

# click X Y: a left click at a client point of the game view.
click() {
  click_screen "$((VIEW_X + $1 * E2E_SCALE))" "$((VIEW_Y + $2 * E2E_SCALE))"
}

# click_screen X Y: a left click at a screen point.
click_screen() {
  pointer_to "$1" "$2"
  xdotool click 1
}

# replace_name TEXT: the focused box's text becomes TEXT, typed key by key.
replace_name() {
  chord Ctrl a
  key BackSpace
  [[ -z $1 ]] && return 0
  map_characters "$1"
  xdotool type --delay 40 -- "$1"
}

# map_characters TEXT: each character of TEXT beyond ASCII gets a free keycode of its own until the next call.
# Left to itself xdotool lends such a character a spare keycode and takes it back right after the key; a busy
# program that reads the key late finds the keycode already gone, and the character is lost.
MAPPED_KEYCODES=()
map_characters() {
  local LC_ALL=C.UTF-8 ch code args=() free i=0
  for code in "${MAPPED_KEYCODES[@]}"; do args+=(-e "keycode $code ="); done
  MAPPED_KEYCODES=()
  mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
  while IFS= read -r ch; do
    [[ $ch == [\ -~] ]] && continue
    ((i < ${#free[@]})) || break
    printf -v code 'U%04X' "'$ch"
    args+=(-e "keycode ${free[i]} = $code")
    MAPPED_KEYCODES+=("${free[i]}")
    i=$((i + 1))
  done < <(printf '%s' "$1" | LC_ALL=C.UTF-8 grep -o . | sort -u)
  ((${#args[@]})) || return 0
  xmodmap "${args[@]}"
  # The program reads the new keymap when the server says it changed.
  sleep 0.3
}

# ---- the window title ----------------------------------------------------------------------------------

# title [WINDOW]: the window's _NET_WM_NAME, byte for byte as UTF-8 (empty when unset).
title() {
  local w=${1:-$GAME_WIN}
  local hex
  hex=$(xprop -id "$w" -f _NET_WM_NAME 8x ' = $0+' _NET_WM_NAME 2>/dev/null) || return 1
  [[ $hex == *" = "* ]] || return 1
  hex=${hex#*= }
  printf '%b' "$(tr -d ' ' <<<"$hex" | tr ',' '\n' | sed -n 's/^0x\(..\)$/\\x\1/p; s/^0x\(.\)$/\\x0\1/p' | tr -d '\n')"
}

# ---- screenshots and pixels ----------------------------------------------------------------------------

# shot NAME: a screenshot of the whole screen as NAME.ppm (8-bit binary PPM, quick to write and to read back)
# in the work folder.
shot() {
  import -silent -window root -depth 8 "$E2E_WORK/$1.ppm" 2>/dev/null
}

# save_png NAME FILE: shot NAME as a PNG file.
save_png() { convert "$E2E_WORK/$1.ppm" "$2"; }

# pixel NAME X Y: "R G B" of a screen point in shot NAME.
pixel() {
  local header="P6"$'\n'"$SCREEN_W $SCREEN_H"$'\n'"255"$'\n'
  od -An -v -tu1 -N3 -j $((${#header} + ($3 * SCREEN_W + $2) * 3)) "$E2E_WORK/$1.ppm" | awk '{print $1, $2, $3}'
}

# vpixel NAME X Y: the same at a client point of the view.
vpixel() { pixel "$1" $((VIEW_X + $2 * E2E_SCALE)) $((VIEW_Y + $3 * E2E_SCALE)); }

# count_colour NAME L T R B "R G B": how many pixels of that colour the half-open client rectangle holds.
count_colour() {
  local name=$1 l=$2 t=$3 r=$4 b=$5 rgb=$6
  local s=$E2E_SCALE w=$(((r - l) * E2E_SCALE)) h=$(((b - t) * E2E_SCALE))
  ((w > 0 && h > 0)) || { echo 0; return; }
  convert "$E2E_WORK/$name.ppm" -crop "${w}x${h}+$((VIEW_X + l * s))+$((VIEW_Y + t * s))" +repage -depth 8 \
    -format %c histogram:info:- | awk -v want="(${rgb// /,})" -v s="$s" '$2 == want { n += $1 } END { print int((n + 0) / (s * s)) }'
}

# fraction_at_least NAME L T R B "R G B" PERCENT: at least PERCENT of the rectangle has that colour.
fraction_at_least() {
  local n total=$((($4 - $2) * ($5 - $3)))
  n=$(count_colour "$1" "$2" "$3" "$4" "$5" "$6")
  ((total > 0 && n * 100 >= total * $7))
}

# region_digest NAME L T R B: a digest of a client rectangle's pixels, to compare two shots.
region_digest() {
  local s=$E2E_SCALE
  convert "$E2E_WORK/$1.ppm" -crop "$((($4 - $2) * s))x$((($5 - $3) * s))+$((VIEW_X + $2 * s))+$((VIEW_Y + $3 * s))" +repage \
    -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# ---- where the view is ---------------------------------------------------------------------------------

# window_geometry WINDOW: sets WIN_X WIN_Y WIN_W WIN_H from the X server.
window_geometry() {
  local out
  out=$(xwininfo -id "$1" 2>/dev/null) || return 1
  WIN_X=$(awk '/Absolute upper-left X/{print $4}' <<<"$out")
  WIN_Y=$(awk '/Absolute upper-left Y/{print $4}' <<<"$out")
  WIN_W=$(awk '/Width:/{print $2}' <<<"$out")
  WIN_H=$(awk '/Height:/{print $2}' <<<"$out")
}

# locate_view NAME: on a Home page shot, finds the game view (the black area under the menu bar) and sets
# VIEW_X VIEW_Y (its screen position) and VIEW_W VIEW_H (its client size, logical pixels): the view fills
# the window's width and reaches its bottom edge.
locate_view() {
  local name=$1 y
  window_geometry "$GAME_WIN" || return 1
  local x=$((WIN_X + 2))
  for ((y = WIN_Y; y < WIN_Y + WIN_H; y++)); do
    [[ $(pixel "$name" "$x" "$y") == "0 0 0" ]] && break
  done
  ((y < WIN_Y + WIN_H)) || return 1
  VIEW_X=$WIN_X
  VIEW_Y=$y
  VIEW_W=$((WIN_W / E2E_SCALE))
  VIEW_H=$(((WIN_Y + WIN_H - y) / E2E_SCALE))
  layout_for "$VIEW_W" "$VIEW_H"
}

# layout_for W H: the game's layout arithmetic for a client area, in client pixels (integer division
# truncates as in the game).
layout_for() {
  local W=$1 H=$2
  U=$((H / 32))
  IN_L=$U IN_T=$U IN_R=$((W - U)) IN_B=$((H - U))
  IW=$((IN_R - IN_L)) IH=$((IN_B - IN_T))
  KP_B=$((IN_B - 3))
  KP_T=$((KP_B - U + 2))
  KP_X=$((IN_L + (IW * 7) / 10 + 2 * U))
  # keypad squares, by key: "left top right bottom"
  declare -gA KPRECT=(
    [7]="$((KP_X - 2 * U)) $((KP_T - U)) $((KP_X - U - 2)) $((KP_T - 2))"
    [8]="$((KP_X - U)) $((KP_T - U)) $((KP_X - 2)) $((KP_T - 2))"
    [9]="$KP_X $((KP_T - U)) $((KP_X + U - 2)) $((KP_T - 2))"
    [4]="$((KP_X - 2 * U)) $KP_T $((KP_X - U - 2)) $KP_B"
    [6]="$KP_X $KP_T $((KP_X + U - 2)) $KP_B"
    [1]="$((KP_X - 2 * U)) $((KP_B + 2)) $((KP_X - U - 2)) $((KP_B + U))"
    [2]="$((KP_X - U)) $((KP_B + 2)) $((KP_X - 2)) $((KP_B + U))"
    [3]="$KP_X $((KP_B + 2)) $((KP_X + U - 2)) $((KP_B + U))"
  )
  local h=$((IH / 26))
  CB_H=$h
  CB_L=$((IN_L + (IW * 3) / 10 + 2))
  CB_R=$((IN_L + (IW * 7) / 10 - 6))
  CB_LABEL="$CB_L $IN_T $CB_R $((IN_T + h))"
  CB_VALUE="$CB_L $((IN_T + h)) $CB_R $((IN_T + 2 * h))"
  CB_ROUND="$CB_L $((IN_T + 2 * h)) $CB_R $((IN_T + 3 * h))"
  CB_POINTS="$CB_L $((IN_T + 3 * h)) $CB_R $((IN_T + 4 * h))"
  HOME_FRAME_L=$((W / 24))
  HOME_FRAME_R=$((W - W / 24))
  HOME_FRAME_T=$((((HOME_FRAME_R - HOME_FRAME_L) / 33 * 3) / 2))
  NAME_BAND_B=$(((U * 3) / 2))
}

# ---- what the screens show -----------------------------------------------------------------------------

BLACK="0 0 0"
WHITE="255 255 255"
BEIGE="248 232 212"
YELLOW="255 255 0"
GREEN="0 255 0"
PINK="255 222 255"
KEYPAD_BLUE="0 201 255"
RED="255 0 0"

# is_home NAME: black around a beige panel.
is_home() {
  local s=$1
  [[ $(vpixel "$s" 1 $((VIEW_H - 2))) == "$BLACK" ]] &&
    [[ $(vpixel "$s" $((VIEW_W - 2)) $((VIEW_H / 2))) == "$BLACK" ]] &&
    [[ $(vpixel "$s" $((HOME_FRAME_L + 8)) $((HOME_FRAME_T + 8))) == "$BEIGE" ]] &&
    [[ $(vpixel "$s" $((HOME_FRAME_R - 8)) $((HOME_FRAME_T + 8))) == "$BEIGE" ]]
}

# name_band_yellow NAME: how many yellow pixels the name band holds.
name_band_yellow() { count_colour "$1" 0 0 "$VIEW_W" "$NAME_BAND_B" "$YELLOW"; }

# is_scores NAME: the pale pink Scores screen.
is_scores() {
  local s=$1
  [[ $(vpixel "$s" 2 2) == "$PINK" ]] && [[ $(vpixel "$s" $((VIEW_W - 3)) $((VIEW_H - 3))) == "$PINK" ]]
}

# is_play NAME: the white Play screen with its keypad and count box.
is_play() {
  local s=$1 r
  [[ $(vpixel "$s" 2 2) == "$WHITE" ]] || return 1
  read -r -a r <<<"${KPRECT[6]}"
  [[ $(vpixel "$s" $((r[0] + 1)) $((r[1] + 1))) == "$KEYPAD_BLUE" ]]
}

# red_dot NAME: finds the 3x3 red dot in the figure area (below the count box); sets DOT_X DOT_Y (its centre,
# client pixels). Fails unless exactly one such square is there.
red_dot() {
  local s=$1 k=$E2E_SCALE
  local top=$((IN_T + 4 * CB_H + 2))
  local l=$((IN_L + (IW * 3) / 10)) r=$((IN_L + (IW * 7) / 10))
  local found
  found=$(convert "$E2E_WORK/$s.ppm" -crop "$(((r - l) * k))x$(((VIEW_H - top) * k))+$((VIEW_X + l * k))+$((VIEW_Y + top * k))" \
    +repage -depth 8 -fill black +opaque '#FF0000' -transparent black sparse-color:- | tr ' ' '\n' |
    awk -F, -v k="$k" 'NF >= 2 { n++; sx += int($1 / k); sy += int($2 / k) }
      END { if (n == 9 * k * k) printf "%d %d\n", sx / n, sy / n; else print "n=" n }')
  [[ $found != n=* ]] || return 1
  read -r DOT_X DOT_Y <<<"$found"
  DOT_X=$((DOT_X + l))
  DOT_Y=$((DOT_Y + top))
}

# free_directions NAME: the directions (0..7) in which no stroke leaves the dot, judged a quarter unit out.
free_directions() {
  local s=$1 d q=$((U / 4)) out=()
  for d in 0 1 2 3 4 5 6 7; do
    local p
    p=$(vpixel "$s" $((DOT_X + DIR_DX[d] * q)) $((DOT_Y + DIR_DY[d] * q)))
    [[ $p == "$WHITE" ]] && out+=("$d")
  done
  echo "${out[@]}"
}

# ---- sound ---------------------------------------------------------------------------------------------

# record_start NAME: records the null sink's monitor to NAME.raw (signed 16-bit, mono, 22050 Hz). With room to
# spare: a recorder late on a busy machine loses what its buffer has no room for, and a recording with a piece
# cut out looks like a sound missing or cut.
record_start() {
  REC_FILE=$E2E_WORK/$1.raw
  parec --latency-msec=100 -d "$E2E_SINK.monitor" --raw --format=s16le --rate=22050 --channels=1 >"$REC_FILE" \
    2>"$E2E_WORK/$1.parec.log" &
  REC_PID=$!
  E2E_PIDS+=("$REC_PID")
  poll 15 test -s "$REC_FILE"
}

# record_stop: ends the recording once the server has handed over what it holds of it.
record_stop() {
  sleep 0.3
  kill -INT "$REC_PID" 2>/dev/null
  poll 15 bash -c "! kill -0 $REC_PID 2>/dev/null"
  wait "$REC_PID" 2>/dev/null || true
}

# bursts FILE [THRESHOLD] [GAP_MS]: the sounds in a recording, one line each: "start_ms length_ms". Loudness
# is taken in 1 ms windows; quieter stretches shorter than GAP_MS are inside a sound.
bursts() {
  local file=$1 threshold=${2:-600} gap=${3:-4}
  od -An -v -td2 -w2 "$file" | awk -v th="$threshold" -v gap="$gap" '
    { v = $1 < 0 ? -$1 : $1; w = int((NR - 1) / 22.05); if (v > peak[w]) peak[w] = v; last = w }
    END {
      on = -1; quiet = 0
      for (i = 0; i <= last; i++) {
        if (peak[i] >= th) {
          if (on < 0) on = i
          end = i; quiet = 0
        } else if (on >= 0 && ++quiet >= gap) {
          print on, end - on + 1; on = -1; quiet = 0
        }
      }
      if (on >= 0) print on, end - on + 1
    }'
}

# ---- Wayland: weston nested on the X server --------------------------------------------------------------
FRAME_POLLER=${FRAME_POLLER:-$E2E_ROOT/build/tests/e2e/frame_poller}
# The compositor runs in a window covering the X screen (its x11 backend; the headless backend with a
# screenshot client spins at full CPU). Its output is that window, so the X screenshots, pixel helpers and
# xdotool input above work unchanged; only where the game's view lies is found from the screen.

# e2e_start_wayland: weston on the X display started by e2e_start_x, with the desktop shell (no panel, no
# animations, no idle blanking). Exports WAYLAND_DISPLAY and a private XDG_RUNTIME_DIR; sets WESTON_WIN.
e2e_start_wayland() {
  export XDG_RUNTIME_DIR=$E2E_WORK/wayland-runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cat >"$E2E_WORK/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff203040
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=/bin/true
INI
  weston --backend=x11-backend.so --use-pixman --width="$SCREEN_W" --height="$SCREEN_H" \
    --socket=retrax-e2e --config="$E2E_WORK/weston.ini" >/dev/null 2>"$E2E_WORK/weston.log" &
  E2E_PIDS+=($!)
  export WAYLAND_DISPLAY=retrax-e2e
  poll 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { log "weston did not start"; cat "$E2E_WORK/weston.log" >&2; return 1; }
  find_weston() { WESTON_WIN=$(xdotool search --class weston 2>/dev/null | head -1) && [[ -n $WESTON_WIN ]]; }
  poll 10 find_weston || { log "no weston window"; return 1; }
}

# e2e_start_game_wayland [ARGS]: the program on Qt's Wayland platform in that compositor. Input goes to the
# compositor's window, so GAME_WIN is that window; the program is known to be up once the compositor shows
# its Home page (locate_view_wayland).
e2e_start_game_wayland() {
  launch_game wayland "$@"
  GAME_WIN=$WESTON_WIN
  focus_game
}

# locate_view_wayland NAME: on a Home page shot, finds the game view (black, under the window's title and menu
# bars, inside its frame) from the screen alone and sets VIEW_X VIEW_Y VIEW_W VIEW_H and the layout.
locate_view_wayland() {
  local name=$1 x=$((SCREEN_W - 150)) y top=-1 bottom=-1 left=-1 right=-1
  for ((y = 0; y < SCREEN_H; y++)); do
    [[ $(pixel "$name" "$x" "$y") == "0 0 0" ]] && { top=$y; break; }
  done
  ((top >= 0)) || return 1
  for ((y = SCREEN_H - 1; y > top; y--)); do
    [[ $(pixel "$name" "$x" "$y") == "0 0 0" ]] && { bottom=$y; break; }
  done
  for ((x = 0; x < SCREEN_W; x++)); do
    [[ $(pixel "$name" "$x" $((top + 2))) == "0 0 0" ]] && { left=$x; break; }
  done
  for ((x = SCREEN_W - 1; x > left; x--)); do
    [[ $(pixel "$name" "$x" $((top + 2))) == "0 0 0" ]] && { right=$x; break; }
  done
  ((bottom > top && left >= 0 && right > left)) || return 1
  VIEW_X=$left VIEW_Y=$top VIEW_W=$((right - left + 1)) VIEW_H=$((bottom - top + 1))
  layout_for "$VIEW_W" "$VIEW_H"
}

# watch_frames SECONDS: starts the frame poller on the Play screen's middle column below the count box, where
# a new figure is drawn; its lines ("t_ms black white red" at every change) go to FRAMES_FILE, and
# FRAMES_AREA is the number of pixels it watches.
watch_frames() {
  local l=$((IN_L + (IW * 3) / 10)) r=$((IN_L + (IW * 7) / 10)) top=$((IN_T + 4 * CB_H + 2))
  FRAMES_FILE=$E2E_WORK/frames.txt
  FRAMES_AREA=$(((r - l) * (VIEW_H - top)))
  # Each stroke stays on the screen for at least its sound's length; ahead of the others, the poller sees it
  # even on a busy machine.
  nice -n -10 "$FRAME_POLLER" watch $((VIEW_X + l)) $((VIEW_Y + top)) $((r - l)) $((VIEW_H - top)) "$1" \
    >"$FRAMES_FILE" 2>/dev/null &
  FRAMES_PID=$!
  E2E_PIDS+=("$FRAMES_PID")
}

# figure_strokes: how many distinct strokes the figure on the screen has now; figure_trail: a way to retrace
# them all once from the dot, as directions (empty when there is none). Both after red_dot.
figure_area() {
  local l=$((IN_L + (IW * 3) / 10)) r=$((IN_L + (IW * 7) / 10)) top=$((IN_T + 4 * CB_H + 2))
  echo $((VIEW_X + l)) $((VIEW_Y + top)) $((r - l)) $((VIEW_H - top)) $((VIEW_X + DOT_X)) $((VIEW_Y + DOT_Y)) "$U"
}
figure_strokes() { "$FRAME_POLLER" segments $(figure_area); }
figure_trail() { "$FRAME_POLLER" trail $(figure_area); }

# ---- what a recording holds, sample by sample ----------------------------------------------------------

# heard_sounds FILE: the sounds in a recording (signed 16-bit, mono, 22050 Hz), one line each:
# "start_ms length_ms". A sound is a run of samples of magnitude 100 or more, ended by 1 ms below that; a
# blip under 5 ms within 5 ms of a sound (a click at a sound's first sample, the ripples of a decay) is part
# of it. Fine enough to part two strokes whose silent tails were cut short.
heard_sounds() {
  od -An -v -td2 -w2 "$1" | awk '
    function flush() { if (on >= 0) { s[n] = on; e[n] = last + 1; n++ } on = -1; quiet = 0 }
    BEGIN { on = -1; n = 0 }
    { v = $1 < 0 ? -$1 : $1
      if (v >= 100) { if (on < 0) on = NR - 1; last = NR - 1; quiet = 0 }
      else if (on >= 0 && ++quiet >= 22) flush() }
    END {
      flush()
      blip = 5 * 22.05
      m = 0
      for (i = 0; i < n; i++) {
        if (m > 0 && s[i] - e[m - 1] < blip && (e[i] - s[i] < blip || e[m - 1] - s[m - 1] < blip)) {
          e[m - 1] = e[i]
        } else {
          S[m] = s[i]; e[m] = e[i]; m++
        }
      }
      for (i = 0; i < m; i++) printf "%.1f %.1f\n", S[i] / 22.05, (e[i] - S[i]) / 22.05
    }'
}

# full_scale FILE: how many samples of a recording have a magnitude of 32000 or more.
full_scale() {
  od -An -v -td2 -w2 "$1" | awk '{ if ($1 >= 32000 || $1 <= -32000) n++ } END { print n + 0 }'
}

# sound_length NAME: the length in ms that heard_sounds finds in res/sounds/NAME.wav played alone.
sound_length() {
  local raw=$E2E_WORK/$1.wav.raw
  sox "$E2E_ROOT/res/sounds/$1.wav" -t raw -e signed -b 16 -c 1 -r 22050 "$raw" &&
    heard_sounds "$raw" | awk '{ print $2 }'
}
