#!/usr/bin/env bash
# What scripts/run does without a display: the tour's four screenshots, each a whole-screen PNG.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=${E2E_OUT:-$(mktemp -d)}/tour-shots
rm -rf "$folder"
env -u DISPLAY -u WAYLAND_DISPLAY bash "$here/tour.sh" "$folder" || exit 1
status=0
for shot in 1-home 2-figure 3-round 4-scores; do
  size=$(identify -format '%m %wx%h' "$folder/$shot.png" 2>/dev/null)
  if [[ $size == "PNG 1280x800" ]]; then
    echo "ok:   $shot.png"
  else
    echo "FAIL: $shot.png is '${size:-missing}'"
    status=1
  fi
done
exit $status
