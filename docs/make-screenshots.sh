#!/usr/bin/env bash
# Remakes the README's screenshots in docs/screenshots/ on a virtual screen: a sample document
# with formatting and a picture, its text's context menu and Font dialog, the same document
# after "Compress", and the About box; then the
# sample again at twice the scale (QT_SCALE_FACTOR=2) on a screen of twice the pixels, as a
# high-density screen shows it (document-2x.png).
# The editor runs with a home folder of its own, so your settings, recent files and recovery
# files are neither read nor touched, and the window has its first-start size.
#
# Installs Debian's xvfb, xauth, xdotool and imagemagick when they are missing.
# Usage: docs/make-screenshots.sh [BUILD_DIR]   (default: build; run ./run.sh or build first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
qn=$build/app/qn
[ -x "$qn" ] || { echo "make-screenshots.sh: $qn: not built (cmake --build $build)" >&2; exit 1; }
. "$root/scripts/deps.sh"
qn_install_deps xvfb xauth xdotool imagemagick

# Everything below runs on a screen of its own: once at 1x, once at 2x.
if [ -z "${QN_SHOTS_SCREEN:-}" ]; then
  env QN_SHOTS_SCREEN=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$build"
  exec env QN_SHOTS_SCREEN=2 xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" "$0" "$build"
fi
scale=$QN_SHOTS_SCREEN

out=$root/docs/screenshots
work=$(mktemp -d)
editor=
cleanup() {
  local status=$?
  if [ -n "$editor" ]; then kill "$editor" 2>/dev/null; wait "$editor" 2>/dev/null || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
mkdir -p "$out" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

# The sample's picture: a small landscape, drawn here so that nothing of another's is shipped.
convert -size 240x140 gradient:'#7fb8e6-#e8f3fb' \
  -fill '#f6c945' -stroke '#e0a820' -draw 'circle 186,40 186,18' \
  -fill '#5b9a4a' -stroke none -draw 'ellipse 60,150 150,55 180,360' \
  -fill '#3f7d3a' -draw 'ellipse 200,160 120,50 180,360' \
  -fill '#f4f1ea' -stroke '#8c8070' -draw 'polygon 52,104 58,52 70,52 76,104' \
  -fill '#c0392b' -stroke none -draw 'rectangle 56,66 72,74 rectangle 54,86 74,94' \
  -fill '#37474f' -draw 'rectangle 55,44 73,52' -fill '#ffe082' -draw 'rectangle 58,46 70,51' \
  "$work/picture.png"
hex=$(od -An -v -tx1 "$work/picture.png" | tr -d ' \n' | fold -w 128)

sample=$work/Welcome.rtf
cat >"$sample" <<EOF
{\rtf1\ansi\ansicpg1252\deff0
{\fonttbl{\f0\fswiss\fcharset0 DejaVu Sans;}{\f1\froman\fcharset0 DejaVu Serif;}}
{\colortbl;\red0\green0\blue0;\red178\green34\blue34;\red0\green96\blue150;}
\pard\sa160\f1\fs36\b\cf3 Notes from the lighthouse\cf0\b0\par
\pard\sa120\f0\fs21 An ordinary document: words in \b bold\b0, in \i italic\i0, \ul underlined\ul0\~and \cf2 in colour\cf0, a picture, and a line in the serif face.\par
\pard\qc\sa120{\pict\pngblip\picw240\pich140\picwgoal3600\pichgoal2100
$hex
}\par
\pard\sa120\f1\i Press Compress: the whole text becomes one line of hexadecimal digits. Uncompress brings the words back, and Edit > Undo the formatting and the picture too.\i0\par
}
EOF

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale
"$qn" "$sample" >"$work/qn.log" 2>&1 &
editor=$!
main=$(xdotool search --sync --onlyvisible --name '^Qn editor - Welcome')
sleep 2

# The main window's rectangle: without a window manager it has no frame to include.
eval "$(xdotool getwindowgeometry --shell "$main")"
shot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
    -define png:exclude-chunks=date,time "$out/$1"
  echo "saved docs/screenshots/$1"
}

if [ "$scale" = 2 ]; then
  shot document-2x.png
  exit 0
fi
shot document.png

# The text's context menu on a word that a double click selects, then its Font dialog (F).
xdotool mousemove --window "$main" 300 93 click --repeat 2 1 sleep 0.5 click 3
sleep 1
shot textmenu.png
xdotool key f
sleep 1.5
shot font.png
xdotool key Escape
sleep 0.5

# Help > About qn... from the keyboard.
xdotool key --window "$main" alt+h
sleep 0.5
xdotool key a
xdotool search --sync --onlyvisible --name '^About qn$' >/dev/null
sleep 1
shot about.png
xdotool key Escape
sleep 0.5

# "Compress" is the first button of the band after the toolbar; it is pressed with the
# pointer, as most users press it, then the result is checked in the file.
xdotool mousemove --window "$main" 309 34 click 1
sleep 1.5
xdotool mousemove --window "$main" 5 300
sleep 0.5
shot compressed.png
xdotool key --window "$main" ctrl+s
sleep 1
if ! grep -Eq '[0-9A-F]{64}' "$sample"; then
  echo "make-screenshots.sh: the click missed \"Compress\" (the saved document holds no digits);" \
    "see $out/compressed.png" >&2
  exit 1
fi
