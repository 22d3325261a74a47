#!/usr/bin/env bash
# scripts/web empties its --out folder before it writes the page. A folder it did not write, or a file, is
# refused with one line before anything is built, and left as it was; a new or empty folder, or its own
# earlier output (marked, or a page from before the marker), goes on to the build (here a stand-in emcmake
# that stops there).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

mkdir -p "$work/tree/notes" "$work/tree/marker-below/sub" "$work/tree/empty" "$work/tree/earlier" "$work/bin"
echo "a player's notes" >"$work/tree/notes/todo.txt"
echo "a file" >"$work/tree/plain-file"
echo "Written by RETRAX's scripts/web" >"$work/tree/marker-below/sub/.retrax-web-site"
echo "Written by RETRAX's scripts/web" >"$work/tree/earlier/.retrax-web-site"
echo "an old page" >"$work/tree/earlier/index.html"
ln -s "$work/tree/notes" "$work/tree/link-to-notes"
mkdir -p "$work/tree/unmarked-page" "$work/tree/half-a-page"
touch "$work/tree/unmarked-page/index.html" "$work/tree/unmarked-page/retrax-core.wasm" "$work/tree/half-a-page/index.html"
printf '#!/bin/sh\nexit 42\n' >"$work/bin/emcmake"
chmod +x "$work/bin/emcmake"
snapshot() { (cd "$work/tree" && find . -printf '%p %y %s %T@\n' | sort | md5sum); }

# --out (under tree/), expected status: 2 refused, 42 taken (the build started)
cases=(
  notes         2
  plain-file    2
  link-to-notes 2
  marker-below  2
  half-a-page   2
  empty         42
  earlier       42
  unmarked-page 42
  new/site      42
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  out=${cases[i]} want=${cases[i + 1]}
  before=$(snapshot)
  PATH=$work/bin:$PATH RETRAX_WEB_BUILD_DIR=$work/cmake \
    bash "$root/scripts/web" --build-only --no-setup --out "$work/tree/$out" >"$work/stdout" 2>"$work/stderr"
  status=$?
  if [[ $status != "$want" ]]; then
    echo "FAIL: --out $out: status $status, not $want"; cat "$work/stdout" "$work/stderr"; fails=$((fails + 1))
  elif [[ $want == 2 && ! ($(wc -l <"$work/stderr") == 1 && $(cat "$work/stderr") == "web: --out $work/tree/"*) ]]; then
    echo "FAIL: --out $out: not one line naming the folder:"; cat "$work/stderr"; fails=$((fails + 1))
  elif [[ $before != "$(snapshot)" ]]; then
    echo "FAIL: --out $out: the folders changed"; fails=$((fails + 1))
  else
    echo "ok:   --out $out: status $status $(cat "$work/stderr")"
  fi
done
((fails == 0))
