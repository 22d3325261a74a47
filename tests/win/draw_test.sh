#!/usr/bin/env bash
# Under Wine: the canvas and every painter through the GDI backend equal the headless pixel backend, the
# faces the game names get the Linux build's stand-ins, and retrax.exe holds the four sounds byte for byte.
source "$(dirname "$0")/lib.sh"
win_begin win_draw
test_exe=${WIN_DRAW_TEST:?set WIN_DRAW_TEST to win_draw_test.exe}
e2e_start_x 640x480
require "a fresh Wine prefix with the font stand-ins" win_prefix
wine "$test_exe" "Z:$E2E_BIN" "Z:$E2E_ROOT/res/sounds" >"$E2E_WORK/draw.out" 2>"$E2E_WORK/draw.err"
status=$?
grep -v '^ok' "$E2E_WORK/draw.out" >&2
log "$(grep -c '^ok' "$E2E_WORK/draw.out") checks passed"
check "every pixel check passes under Wine" test "$status" = 0
check "the checks ran to the end" grep -q '^0 failed' "$E2E_WORK/draw.out"
