#!/usr/bin/env bash
# Times qn's conversions of the 10 MB Word document of office_bench (and of the same document
# as RTF) beside the office suite's and pandoc's, where they are installed. Each line: what was
# converted, by whom, and the seconds it took (the best of three).
#
#   bench/office_compare.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$build/bench/office_bench" --sample "$work"
ls -l "$work" | awk 'NR > 1 { printf "%-12s %6.1f MB\n", $NF, $5 / 1e6 }'

best() {  # best of three wall-clock seconds of a command
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo failed; return; }
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-}" | awk '{ t = $2 - $1; if ($3 != "" && $3 < t) t = $3; print t }')
  done
  printf '%.2f\n' "$best"
}

row() { printf '%-22s %-8s %s s\n' "$1" "$2" "$(best "${@:3}")"; }
row "docx -> rtf" qn "$build/app/qn" --save-as "$work/qn.rtf" "$work/sample.docx"
row "rtf -> docx" qn "$build/app/qn" --save-as "$work/qn.docx" "$work/sample.rtf"
row "docx -> docx" qn "$build/app/qn" --save-as "$work/qn2.docx" "$work/sample.docx"
row "odt -> odt" qn "$build/app/qn" --save-as "$work/qn2.odt" "$work/sample.odt"
row "rtf -> rtf" qn "$build/app/qn" --save-as "$work/qn2.rtf" "$work/sample.rtf"
if command -v soffice >/dev/null; then
  profile="-env:UserInstallation=file://$work/profile"
  mkdir -p "$work/lo"
  soffice --headless "$profile" --version >/dev/null 2>&1 || true  # the profile, made once
  row "docx -> rtf" soffice soffice --headless "$profile" --convert-to rtf --outdir "$work/lo" "$work/sample.docx"
  row "rtf -> docx" soffice soffice --headless "$profile" --convert-to docx --outdir "$work/lo" "$work/sample.rtf"
fi
if command -v pandoc >/dev/null; then
  row "docx -> rtf" pandoc pandoc -f docx -t rtf -s -o "$work/pandoc.rtf" "$work/sample.docx"
  row "docx -> docx" pandoc pandoc -f docx -t docx -o "$work/pandoc.docx" "$work/sample.docx"
fi
