# The Windows build under Wine, driven like the X11 e2e tests: the e2e harness with the program started by
# Wine in a fresh prefix of its own. Sourced, not run. Needs wine, wine64 and the e2e harness' tools.
#
# RETRAX_EXE is the retrax.exe under test. A script calls win_begin NAME, e2e_start_x, e2e_start_audio (or
# e2e_no_audio), then win_start (a fresh prefix, the game, its Home page located); the e2e helpers (shots,
# pixels, keys, clicks, recordings) work unchanged, since Wine's windows are X windows.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
KC[F10]=76

WIN_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# win_begin NAME: as e2e_begin, for retrax.exe, with the prefix's server stopped on exit whatever the exit.
win_begin() {
  export RETRAX_BIN=${RETRAX_EXE:?set RETRAX_EXE to the retrax.exe under test}
  e2e_begin "$1"
  export WINEPREFIX=$E2E_WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap win_cleanup EXIT
}

win_cleanup() {
  local rc=$?
  [[ -d ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null
  (exit "$rc")
  e2e_cleanup
}

# The faces the game names and the stand-ins the Linux build draws them with (ui/fonts.cpp). A substitute
# names a family; "Arial Bold" is a full name, which Wine matches only against a font's own, so the prefix
# gets Liberation Sans Bold under that name.
WIN_SUBSTITUTES=("Century Gothic=URW Gothic" "Microsoft Sans Serif=Liberation Sans" "MS Sans Serif=Liberation Sans")
WIN_BOLD_FONT=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf

# win_prefix: a fresh prefix on the display started before: no Mono or Gecko, the font stand-ins, Wine
# drawing its own window frames (there is no window manager, as on the X11 runs), and E2E_SCALE as the
# monitor's scale.
win_prefix() {
  # Making a prefix on a busy machine was seen to fail at once, in wineboot or in a registry write after it: the
  # step that failed is logged, and the prefix is made again once from scratch.
  local attempt
  for attempt in 1 2; do
    win_prefix_once && return 0
    log "making the Wine prefix failed (attempt $attempt)"
    wineserver -k 2>/dev/null
    rm -rf "$WINEPREFIX"
    sleep 2
  done
  return 1
}

# win_step WHAT COMMAND...: runs COMMAND; when it fails, says what failed, with the end of Wine's start-up log.
win_step() {
  local what=$1
  shift
  "$@" && return 0
  log "failed: $what"
  tail -n 20 "$E2E_WORK/wineboot.log" >&2
  return 1
}

win_boot() { wineboot -i >"$E2E_WORK/wineboot.log" 2>&1; }
win_reg() { wine reg add "$@" /f >/dev/null 2>&1; }

win_prefix_once() {
  win_step "wineboot" win_boot || return 1
  win_step "wineserver after wineboot" wineserver -w || return 1
  local kv key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for kv in "${WIN_SUBSTITUTES[@]}"; do
    win_step "the font substitute ${kv%%=*}" win_reg "$key" /v "${kv%%=*}" /d "${kv#*=}" || return 1
  done
  win_step "the bold font stand-in" \
    python3 "$WIN_HERE/rename_font.py" "$WIN_BOLD_FONT" "$WINEPREFIX/drive_c/windows/Fonts/arialbd.ttf" Arial Bold ||
    return 1
  win_step "unmanaged windows" win_reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N || return 1
  # The monitor's scale, as Windows' display settings set it: 96 dots per inch is 100 %.
  win_step "the monitor's scale" win_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * E2E_SCALE)) ||
    return 1
  win_step "wineserver after the settings" wineserver -w
}

# Wine's start-up script is the process the harness watches: it ends when the program ends, with its status.
# A binary that is no .exe (the Qt build, measured beside it) starts as itself.
launch_game() {
  shift
  GAME_EXIT=
  local runner=(wine)
  [[ $E2E_BIN == *.exe ]] || runner=(env QT_QPA_PLATFORM=xcb)
  "${runner[@]}" "$E2E_BIN" "$@" >"$E2E_WORK/game.out" 2>"$E2E_WORK/game.err" &
  GAME_PID=$!
  E2E_PIDS+=("$GAME_PID")
  GAME_START_MS=$(now_ms)
}

# The main window by its title: Wine's windows carry Wine's process id, not the launcher's.
find_main_window() {
  local w
  w=$(xdotool search --onlyvisible --name '^RETRAX, the Retracing Challenge' 2>/dev/null | head -1)
  [[ -n $w ]] || return 1
  GAME_WIN=$w
}

# win_window NAME_PATTERN: sets DIALOG_WIN to a visible window whose title matches.
win_window() {
  local w
  w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
  [[ -n $w ]] || return 1
  DIALOG_WIN=$w
}

# Wine's frame of a maximised window lies partly off the screen: the part on it.
window_geometry() {
  local out x y w h
  out=$(xwininfo -id "$1" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/{print $4}' <<<"$out")
  y=$(awk '/Absolute upper-left Y/{print $4}' <<<"$out")
  w=$(awk '/Width:/{print $2}' <<<"$out")
  h=$(awk '/Height:/{print $2}' <<<"$out")
  WIN_X=$((x < 0 ? 0 : x))
  WIN_Y=$((y < 0 ? 0 : y))
  WIN_W=$(((x + w > SCREEN_W ? SCREEN_W : x + w) - WIN_X))
  WIN_H=$(((y + h > SCREEN_H ? SCREEN_H : y + h) - WIN_Y))
}

# win_start: a prefix and the game on its Home page; sets the view's place and layout from a shot "home".
win_start() {
  require "a fresh Wine prefix with the font stand-ins" win_prefix
  require "the program starts and maps its main window" e2e_start_game
  win_home_painted() { shot home && locate_view home && is_home home; }
  require "the Home page is painted" poll 30 win_home_painted
  log "view ${VIEW_W}x${VIEW_H}+$VIEW_X+$VIEW_Y unit $U"
}

# popup_box BEFORE AFTER: the bounding box "L T R B" (screen pixels) of what changed between two shots below
# the menu bar, where a popup menu opens.
popup_box() {
  compare -metric AE "$E2E_WORK/$1.ppm" "$E2E_WORK/$2.ppm" -compose src -highlight-color white \
    -lowlight-color black "$E2E_WORK/diff.png" 2>/dev/null
  convert "$E2E_WORK/diff.png" -crop "${SCREEN_W}x$((SCREEN_H - VIEW_Y))+0+$VIEW_Y" +repage -trim \
    -format '%X %Y %w %h' info: 2>/dev/null |
    awk -v top="$VIEW_Y" '{ gsub(/\+/, "", $1); gsub(/\+/, "", $2); print $1, $2 + top, $1 + $3, $2 + top + $4 }'
}

# menu_lines SHOT L T R B: each line of text in a menu popup, top to bottom: "black" where its text has
# black ink (an enabled item; on the highlight its text is white instead), "grey" where it has only grey
# (Wine draws a disabled item's text grey). The popup's frame and separators are too thin to count.
menu_lines() {
  local s=$1 l=$2 t=$3 r=$4 b=$5
  convert "$E2E_WORK/$s.ppm" -crop "$((r - l))x$((b - t))+$l+$t" +repage -depth 8 txt:- | awk '
    NR > 1 {
      split($1, xy, "[,:]"); y = xy[2]
      match($0, /\([0-9]+,[0-9]+,[0-9]+/); split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      if (c[1] == c[2] && c[2] == c[3]) {
        if (c[1] < 60) black[y]++; else if (c[1] >= 100 && c[1] < 200) grey[y]++; else if (c[1] >= 240) white[y]++
      } else if (c[3] > 200 && c[1] < 100) blue[y]++
      if (y > last) last = y
    }
    END {
      on = 0
      for (y = 0; y <= last + 1; y++) {
        text = blue[y] > 10 && white[y] > 6 ? white[y] : black[y]
        if (text + grey[y] > 2) {
          if (!on) { on = 1; nb = 0; h = 0 }
          nb += text; h++
        } else if (on) {
          on = 0
          if (h >= 4) print (nb > h ? "black" : "grey")
        }
      }
    }'
}

# burst_length NAME: the length in ms that bursts finds in res/sounds/NAME.wav played alone.
burst_length() {
  local raw=$E2E_WORK/$1.bursts.raw
  sox "$E2E_ROOT/res/sounds/$1.wav" -t raw -e signed -b 16 -c 1 -r 22050 "$raw" && bursts "$raw" "${@:2}" |
    awk '{ n += $2 } END { print n + 0 }'
}

# whole_sounds LENGTH [GAP_MS]: reads bursts ("start_ms length_ms") and joins the pieces of one sound of
# LENGTH ms. On a busy machine Wine's audio thread misses its turn now and then and leaves a hole inside a
# sound; pieces no more than GAP_MS (80) apart that together make no more than the sound (and a tenth, for the
# edges of the holes) are one sound. Prints "start length holes", where length is what was heard of it.
whole_sounds() {
  awk -v want="$1" -v gap="${2:-80}" '
    function flush() { if (n) printf "%d %d %d\n", s, heard, holes; n = 0 }
    { if (n && heard < want - 3 && $1 - end <= gap && heard + $2 <= want * 1.1 + 5) { heard += $2; holes++; end = $1 + $2; next }
      flush(); n = 1; s = $1; heard = $2; holes = 0; end = $1 + $2 }
    END { flush() }'
}
