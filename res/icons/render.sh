#!/usr/bin/env bash
# Regenerates the committed hicolor PNGs from the SVG icon: res/icons/render.sh [build directory]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
cmake --build "$build" --target retrax_render_icons
"$build/app/retrax_render_icons" "$here/io.github.retrax.Retrax.svg" "$here/hicolor" io.github.retrax.Retrax
