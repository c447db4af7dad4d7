#!/usr/bin/env bash
# Renders the icon drawings into the hicolor PNG sizes that are committed beside them,
# so that building and installing needs no SVG renderer. Run it after changing an SVG.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }

sizes=(16 22 24 32 48 64 128 256)
render() {  # render SVG CONTEXT NAME
    local svg=$1 context=$2 name=$3 size dir
    for size in "${sizes[@]}"; do
        dir=hicolor/${size}x${size}/$context
        mkdir -p "$dir"
        rsvg-convert --width "$size" --height "$size" "$svg" --output "$dir/$name.png"
    done
}
render qn.svg apps qn
render qn-document.svg mimetypes qn-document
