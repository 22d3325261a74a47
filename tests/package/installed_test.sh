#!/usr/bin/env bash
# The package unpacked into a scratch root, as dpkg would install it: the installed desktop files, the
# manual page and the command line, then the installed program on Xvfb with sound on a null sink, started
# with Qt's -platform and -display options, and the headless tour.
source "$(dirname "$0")/common.sh"
find_package
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
root=${E2E_OUT:-$(mktemp -d)}/installed-root
rm -rf "$root"
mkdir -p "$root"
dpkg-deb -x "$DEB" "$root" || { echo "FAIL: dpkg-deb -x $DEB"; exit 1; }
export RETRAX_BIN=$root/usr/games/retrax
unset RETRAX_AUDIO_MODULE
source "$PKG_ROOT/tests/e2e/lib.sh"
e2e_begin installed

# ---- what apt and the desktop see ----------------------------------------------------------------------
# apt prints no "Inst retrax" for the version already installed, so it simulates against this machine's
# package database with retrax taken out: the install a player without the game would get.
version=$(dpkg-deb -f "$DEB" Version)
awk 'BEGIN { RS = ""; ORS = "\n\n" } !/^Package: retrax\n/' /var/lib/dpkg/status >"$E2E_WORK/status-without-retrax"
check "apt can install it with its dependencies, whether or not retrax is installed here" eval \
  'apt-get -o Dir::State::status="$E2E_WORK/status-without-retrax" install --simulate "$DEB" >"$E2E_WORK/apt.out" 2>&1 &&
   grep -q "^Inst retrax ($version " "$E2E_WORK/apt.out"'
check "desktop-file-validate accepts the installed desktop file" \
  desktop-file-validate "$root/usr/share/applications/io.github.retrax.Retrax.desktop"
check "appstreamcli accepts the installed metainfo" \
  appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.retrax.Retrax.metainfo.xml"
man_renders() {
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/retrax.6.gz" \
    >"$E2E_WORK/man.txt" 2>"$E2E_WORK/man.err" || return 1
  [[ ! -s $E2E_WORK/man.err ]] || { cat "$E2E_WORK/man.err" >&2; return 1; }
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS"; do
    grep -q "^$section" "$E2E_WORK/man.txt" || { log "no $section section"; return 1; }
  done
}
check "man -l renders the manual page without a warning" man_renders

# ---- the command line, with no display at all: Qt would abort if the program got that far ---------------
run_cli() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$RETRAX_BIN" "$@" >"$E2E_WORK/cli.out" 2>"$E2E_WORK/cli.err"
  CLI_STATUS=$?
}
run_cli --version
check "--version: RETRAX ZU604 and the package's version, status 0" eval \
  '[[ $CLI_STATUS == 0 && $(cat "$E2E_WORK/cli.out") == "RETRAX ZU604 (package $version)" && ! -s $E2E_WORK/cli.err ]]'
run_cli --help
check "--help lists the options, status 0" eval \
  '[[ $CLI_STATUS == 0 ]] && grep -q -- "--version" "$E2E_WORK/cli.out" && grep -q -- "--platform <name>" "$E2E_WORK/cli.out" &&
   grep -q -- "--display <display>" "$E2E_WORK/cli.out"'
run_cli --no-such-option
log "unknown option: status $CLI_STATUS, $(cat "$E2E_WORK/cli.err")"
check "an unknown option: one line on stderr, status 2, no window" eval \
  '[[ $CLI_STATUS == 2 && $(wc -l <"$E2E_WORK/cli.err") == 1 && ! -s $E2E_WORK/cli.out ]] &&
   grep -q "no-such-option" "$E2E_WORK/cli.err"'

# ---- the installed program on a display named only by -display, with sound -----------------------------
require "Xvfb starts" e2e_start_x 1280x800
require "the audio server starts" e2e_start_audio
display=$DISPLAY
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$RETRAX_BIN" -platform xcb -display "$display" \
  >"$E2E_WORK/game.out" 2>"$E2E_WORK/game.err" &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
require "-platform xcb -display $display opens the main window there" poll 20 find_main_window
focus_game
home_painted() { shot home && locate_view home && is_home home; }
require "the Home page is painted" poll 10 home_painted
require "Num Lock is on" set_numlock on
require "recording the sink" record_start strokes
key End
figure_done() { shot figure && is_play figure && red_dot figure; }
require "End draws a figure" poll 10 figure_done
sleep 0.3
record_stop
check "the stroke sounds reach the audio server ($(bursts "$REC_FILE" | wc -l))" test "$(bursts "$REC_FILE" | wc -l)" -ge 10
check "the audio module comes from the installed library folder" \
  grep -qF "$root/usr/lib/$multiarch/retrax/retrax-audio.so" "/proc/$GAME_PID/maps"
chord Alt f
key x
check "File > Exit ends it with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'

# ---- the headless tour with the installed program ------------------------------------------------------
shots=$E2E_WORK/tour-shots
env -u DISPLAY -u WAYLAND_DISPLAY E2E_OUT="$E2E_WORK" bash "$PKG_ROOT/tests/e2e/tour.sh" "$shots" "$RETRAX_BIN"
check "the tour plays through" test $? = 0
for shot in 1-home 2-figure 3-round 4-scores; do
  check "the tour's $shot.png" test "$(identify -format '%m %wx%h' "$shots/$shot.png" 2>/dev/null)" = "PNG 1280x800"
done
