#!/usr/bin/env bash
# cli_options.sh PAGE VERSION PROGRAM: PROGRAM --help lists every option of the man page PAGE
# and no other, each once, on one line with its description; PROGRAM --version prints VERSION.
set -euo pipefail
page=$1 version=$2 program=$3
name=$(basename "$program")
fail() { echo "$name: $*"; exit 1; }

# The tags of the man page's OPTIONS section: the line after each .TP, roff escapes removed.
man_options=$(awk '/^\.SH/ { in_options = ($2 == "OPTIONS") } in_options && tag { print; tag = 0 }
                   in_options && /^\.TP/ { tag = 1 }' "$page" |
              sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/^\.[A-Z]* //' -e 's/"//g' |
              grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,' | sort)
[ -n "$man_options" ] || fail "no options found in $page"

help=$("$program" --help) || fail "--help failed"
# An option line starts with a dash; the options end at the first run of two spaces.
option_lines=$(printf '%s\n' "$help" | grep -E '^[[:space:]]+-' | sed -E 's/^[[:space:]]+//')
while IFS= read -r line; do
    [[ $line =~ [^[:space:]][[:space:]]{2,}[^[:space:]] ]] ||
        fail "--help line without a description on the same line: $line"
done <<<"$option_lines"
# An indented line right after an option line continues its description.
continued=$(printf '%s\n' "$help" |
            awk '/^[[:space:]]+-/ { option = $0; next }
                 option != "" && /^[[:space:]]+[^[:space:]]/ { print option; option = ""; next }
                 { option = "" }')
[ -z "$continued" ] || fail "--help gives these options more than one line:" $'\n'"$continued"
help_options=$(printf '%s\n' "$option_lines" | sed -E 's/[[:space:]]{2,}.*//' |
               grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,' | sort)

duplicates=$(printf '%s\n' "$help_options" | uniq -d)
[ -z "$duplicates" ] || fail "--help lists these options more than once:" $duplicates
only_man=$(comm -23 <(echo "$man_options") <(echo "$help_options"))
only_help=$(comm -13 <(echo "$man_options") <(echo "$help_options"))
[ -z "$only_man" ] || fail "in the man page but not in --help:" $only_man
[ -z "$only_help" ] || fail "in --help but not in the man page:" $only_help

version_text=$("$program" --version) || fail "--version failed"
grep -qE "(^|[^0-9.])${version//./\\.}([^0-9.]|$)" <<<"$version_text" ||
    fail "--version prints \"$version_text\", not the version $version"
echo "$name: --help and the man page agree on" $man_options
