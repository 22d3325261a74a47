#!/usr/bin/env bash
# The installer under Wine: a silent install puts retrax.exe under Program Files with a Start menu entry and
# an uninstaller, the installed game starts and ends, and a silent uninstall leaves nothing behind.
source "$(dirname "$0")/lib.sh"
win_begin win_install
installer=$(ls "${WIN_INSTALLER_DIR:?set WIN_INSTALLER_DIR to scripts/windows\' output}"/retrax-*-setup.exe 2>/dev/null | head -1)
require "scripts/windows made an installer" test -n "$installer"
e2e_start_x 1280x800
e2e_no_audio
require "a fresh Wine prefix" win_prefix

drive=$WINEPREFIX/drive_c
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RETRAX'
# What the prefix holds outside the Windows folder: every file and folder, before the install.
inventory() { (cd "$drive" && find . -path ./windows -prune -o -print | sort); }
menu_dir="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
before=$(inventory)

wine "$installer" /S >"$E2E_WORK/install.out" 2>&1
install_status=$?
wineserver -w
check "the silent install succeeds" test "$install_status" = 0
check "retrax.exe is under Program Files" test -f "$drive/Program Files/RETRAX/retrax.exe"
check "the installed program is the one built" cmp -s "$drive/Program Files/RETRAX/retrax.exe" "$E2E_BIN"
check "an uninstaller beside it" test -f "$drive/Program Files/RETRAX/uninstall.exe"
check "a Start menu entry" test -f "$menu_dir/RETRAX.lnk"
check "an entry in Programs and Features" eval 'wine reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -q uninstall.exe'

# The installed game starts, paints its Home page, and ends with File > Exit.
E2E_BIN="$drive/Program Files/RETRAX/retrax.exe"
require "the installed game starts" e2e_start_game
installed_home() { shot installed && locate_view installed && is_home installed; }
check "the installed game paints its Home page" poll 30 installed_home
chord Alt f
key x
check "File > Exit ends it with status 0" eval 'wait_game_exit 15 && [[ $GAME_EXIT == 0 ]]'

# The uninstaller copies itself away to remove its own file; wineserver -w waits for that copy too.
wine "$drive/Program Files/RETRAX/uninstall.exe" /S >"$E2E_WORK/uninstall.out" 2>&1
wineserver -w
check "no program folder is left" test ! -e "$drive/Program Files/RETRAX"
check "no Start menu entry is left" test ! -e "$menu_dir/RETRAX.lnk"
check "no uninstall entry is left" eval '! wine reg query "$uninstall_key" >/dev/null 2>&1'
# The uninstaller's own temporary folder goes at the next restart, as on Windows.
wineboot -r >/dev/null 2>&1
wineserver -w
after=$(inventory)
check "the prefix's files are as before the install" test "$after" = "$before"
diff <(echo "$before") <(echo "$after") >&2 || true
