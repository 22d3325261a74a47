#!/usr/bin/env bash
# The built package: its files, its control fields, dependencies that match what its binaries link, lintian.
set -uo pipefail
source "$(dirname "$0")/common.sh"
find_package
fails=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; fails=$((fails + 1)); fi
}
app_id=io.github.retrax.Retrax
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- files ---------------------------------------------------------------------------------------------
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/files"
expected=(
  /usr/games/retrax
  "/usr/lib/$multiarch/retrax/retrax-audio.so"
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  /usr/share/man/man6/retrax.6.gz
  /usr/share/doc/retrax/copyright
  /usr/share/doc/retrax/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for f in "${expected[@]}"; do
  check "the package holds $f" grep -qxF "$f" "$work/files"
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
check "and nothing else" eval '[[ -z $(comm -23 "$work/files" "$work/expected") ]] || { comm -23 "$work/files" "$work/expected"; false; }'

# ---- control fields ------------------------------------------------------------------------------------
field() { dpkg-deb -f "$DEB" "$1"; }
check "Package: retrax" test "$(field Package)" = retrax
check "Version: the program's version ${RETRAX_VERSION:?}" test "$(field Version)" = "$RETRAX_VERSION"
check "Architecture: $(dpkg --print-architecture)" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "Section: games" test "$(field Section)" = games
check "Priority: optional" test "$(field Priority)" = optional
check "a Maintainer with an address" eval '[[ $(field Maintainer) == *"<"*@*">" ]]'
maintainer=$(field Maintainer)
address=${maintainer##*<}
address=${address%>}
check "the same maintainer signs the changelog, and the metainfo's update contact is their address" eval \
  '[[ $(dpkg-parsechangelog -l "$PKG_ROOT/debian/changelog" -S Maintainer) == "$maintainer" ]] &&
   grep -qF "<update_contact>$address</update_contact>" "$PKG_ROOT/res/$app_id.metainfo.xml"'
check "a one-line summary and a longer description" eval '[[ -n $(field Description | head -1) && $(field Description | wc -l) -gt 3 ]]'
field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//; /^$/d' | sort -u >"$work/depends"
echo "Depends: $(field Depends)"
for font in fonts-liberation2 fonts-urw-base35; do
  check "Depends on $font" grep -qxF "$font" "$work/depends"
done
# The program uses Qt's private platform API, which holds only for the Qt it was built against.
qt_abi=$(dpkg-query -W -f='${Provides}\n' 'libqt6core6*' 2>/dev/null | grep -o 'qt6-base-abi (= [^)]*)' | head -1)
check "Depends on the Qt ABI of this machine's Qt, ${qt_abi:-which no libqt6core6 here provides}" eval \
  '[[ -n $qt_abi && ", $(field Depends), " == *", $qt_abi, "* ]]'
# Qt loads its Wayland platform as a plug-in, which no library scan finds.
check "Recommends qt6-wayland" eval '[[ $(field Recommends) == *qt6-wayland* ]]'

# Every library that the program or its audio module links must come from a package it depends on: the list
# is found from the binaries, so a new library (another audio output) shows up here without an edit.
dpkg-deb -x "$DEB" "$work/root"
owner() {
  local lib=$1 path candidate pkg
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
  [[ -n $path ]] || return 1
  for candidate in "$path" "/usr$path" "${path#/usr}" "$(readlink -f "$path")"; do
    pkg=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [[ -n $pkg ]] && { echo "$pkg"; return 0; }
  done
  return 1
}
for elf in "$work/root/usr/games/retrax" "$work/root/usr/lib/$multiarch/retrax/retrax-audio.so"; do
  for lib in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    pkg=$(owner "$lib") || { check "$lib (linked by ${elf##*/}) belongs to a package" false; continue; }
    check "${elf##*/} links $lib: Depends on $pkg" grep -qxF "$pkg" "$work/depends"
  done
done

# ---- the licence ---------------------------------------------------------------------------------------
# LICENSE at the top of the tree and debian/copyright state the same licence, word for word.
words() { tr -s ' \n' '\n\n' | sed '/^\.\?$/d'; }
awk '/^License: MIT$/ { on = 1; next } on && /^ / { print; n++; next } { on = 0 } n { exit }' "$PKG_ROOT/debian/copyright" |
  words >"$work/copyright-mit"
sed -n '/^Permission/,$p' "$PKG_ROOT/LICENSE" | words >"$work/license-mit"
check "LICENSE holds the MIT licence that debian/copyright states" eval \
  '[[ -s $work/license-mit ]] && cmp -s "$work/copyright-mit" "$work/license-mit"'

# ---- lintian -------------------------------------------------------------------------------------------
lintian --fail-on error --pedantic --display-info "$DEB" 2>/dev/null | tee "$work/lintian"
lintian_status=${PIPESTATUS[0]}
check "lintian reports no errors" test "$lintian_status" = 0
for tag in $(awk '$1 == "W:" || $1 == "P:" { print $3 }' "$work/lintian" | sort -u); do
  check "the README explains lintian's warning or pedantic note $tag" grep -qF "$tag" "$PKG_ROOT/README.md"
done

((fails == 0))
