# The Windows build under Wine, driven like the X11 e2e tests: the e2e harness with the program started by
# Wine in a fresh prefix of its own. Sourced, not run. Needs wine, wine64 and the e2e harness' tools.
#
# RETRAX_EXE is the retrax.exe under test. A script calls win_begin NAME, e2e_start_x, e2e_start_audio (or
# e2e_no_audio), win_prefix, then e2e_start_game; the e2e helpers (shots, pixels, keys, clicks, recordings)
# work unchanged, since Wine's windows are X windows.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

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

# win_prefix: a fresh prefix on the display started before: no Mono or Gecko, the font stand-ins, and Wine
# drawing its own window frames (there is no window manager, as on the X11 runs).
win_prefix() {
  wineboot -i >"$E2E_WORK/wineboot.log" 2>&1 || { log "wineboot failed"; return 1; }
  wineserver -w
  local kv key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for kv in "${WIN_SUBSTITUTES[@]}"; do
    wine reg add "$key" /v "${kv%%=*}" /d "${kv#*=}" /f >/dev/null 2>&1 || return 1
  done
  python3 "$WIN_HERE/rename_font.py" "$WIN_BOLD_FONT" "$WINEPREFIX/drive_c/windows/Fonts/arialbd.ttf" Arial Bold ||
    return 1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || return 1
  wineserver -w
}

# Wine's start-up script is the process the harness watches: it ends when the program ends, with its status.
launch_game() {
  shift
  GAME_EXIT=
  wine "$E2E_BIN" "$@" >"$E2E_WORK/game.out" 2>"$E2E_WORK/game.err" &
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
