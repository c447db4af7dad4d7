#!/usr/bin/env bash
# man_page.sh PAGE: the page renders at 80 columns without a single groff or man warning,
# has the sections a reader looks for, and its NAME line is one that whatis and apropos read.
set -euo pipefail
page=$1
command -v man >/dev/null || { echo "man is not installed: skipped"; exit 77; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings=w -E ascii -l "$page" >"$out/text" 2>"$out/warnings"
if [ -s "$out/warnings" ]; then
    echo "$page: warnings while rendering:"; cat "$out/warnings"; exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -qx "$section" "$out/text" || { echo "$page: no section $section"; exit 1; }
done
if awk 'length > 80' "$out/text" | grep -q .; then
    echo "$page: lines wider than 80 columns:"; awk 'length > 80' "$out/text"; exit 1
fi
# One line for each option: a tag line and at most one line of description.
long_options=$(awk '/^[A-Z]/ { in_options = ($0 == "OPTIONS") } !in_options { next }
                    /^$/ { if (lines > 2) print tag; lines = 0; next }
                    { if (lines++ == 0) tag = $0 }
                    END { if (lines > 2) print tag }' "$out/text" | grep -E '^ {7}-' || true)
if [ -n "$long_options" ]; then
    echo "$page: descriptions longer than one line:"; echo "$long_options"; exit 1
fi
if command -v lexgrog >/dev/null; then
    lexgrog "$page" >/dev/null || { echo "$page: whatis cannot read its NAME section"; exit 1; }
fi
echo "$page: renders cleanly"
