#!/usr/bin/env bash
# Times qnfilter against basenc on the same 64 MiB English-like text, in one run, alternating:
#   compress:   qnfilter       against basenc --base16 -w0
#   uncompress: qnfilter -d    against basenc -d --base16, each on its own output
# and prints the median times, their ratios, peak memory and page faults (/usr/bin/time -v).
# Targets: compress within 1.5 times basenc, uncompress within half of basenc -d, peak memory
# within 6 times the input.
# Usage: bench/compare.sh [BUILD_DIR [ROUNDS]]   (defaults: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qn_install_deps time coreutils  # /usr/bin/time and basenc
build=${1:-build}
rounds=${2:-7}
size=$((64 << 20))
qnfilter=$build/tools/qnfilter
englishtext=$build/bench/englishtext
for tool in "$qnfilter" "$englishtext"; do
  [ -x "$tool" ] || { echo "compare.sh: $tool: not built (cmake --build $build)" >&2; exit 1; }
done
for tool in basenc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool: not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$englishtext" "$size" >"$work/text"
"$qnfilter" -q "$work/text" >"$work/text.qn"
basenc --base16 -w0 "$work/text" >"$work/text.b16"
"$qnfilter" -q -d "$work/text.qn" | cmp -s - "$work/text" ||
  { echo "compare.sh: qnfilter does not restore the text" >&2; exit 1; }

# run NAME COMMAND...: one timed run to /dev/null; appends "seconds kib faults" to NAME.
run() {
  local name=$1
  shift
  local start=$EPOCHREALTIME
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" '
    /Maximum resident set size/ { kib = $NF }
    /Minor \(reclaiming a frame\) page faults/ { faults = $NF }
    END { printf "%.4f %d %d\n", end - start, kib, faults }' "$work/time" >>"$work/$name"
}

for ((round = 0; round < rounds; round++)); do
  run qn-compress "$qnfilter" -q "$work/text"
  run basenc-compress basenc --base16 -w0 "$work/text"
  run qn-uncompress "$qnfilter" -q -d "$work/text.qn"
  run basenc-uncompress basenc -d --base16 "$work/text.b16"
done

# summary NAME: the median time, the largest peak memory (KiB) and the median page faults.
summary() {
  local file=$work/$1 middle
  middle=$(((rounds + 1) / 2))
  echo "$(sort -n -k1,1 "$file" | awk -v m="$middle" 'NR == m { print $1 }')" \
       "$(sort -n -k2,2 "$file" | tail -n 1 | awk '{ print $2 }')" \
       "$(sort -n -k3,3 "$file" | awk -v m="$middle" 'NR == m { print $3 }')"
}

echo "qnfilter against basenc on $((size >> 20)) MiB of English-like text, median of $rounds runs"
printf '%-11s %-9s %8s %9s %8s\n' "" tool seconds "peak MiB" faults
report() {
  local direction=$1 target=$2 qt qk qf bt bk bf
  read -r qt qk qf <<<"$(summary "qn-$direction")"
  read -r bt bk bf <<<"$(summary "basenc-$direction")"
  awk -v d="$direction" -v target="$target" -v size="$size" \
      -v qt="$qt" -v qk="$qk" -v qf="$qf" -v bt="$bt" -v bk="$bk" -v bf="$bf" 'BEGIN {
    printf "%-11s %-9s %8.3f %9.1f %8d\n", d, "qnfilter", qt, qk / 1024, qf
    printf "%-11s %-9s %8.3f %9.1f %8d\n", "", "basenc", bt, bk / 1024, bf
    ratio = qt / bt; memory = qk * 1024 / size
    printf "%-11s time ratio %.2f (target at most %.1f: %s)\n", "", ratio, target,
           ratio <= target ? "met" : "MISSED"
    printf "%-11s peak memory %.1f times the text (target at most 6: %s)\n", "", memory,
           memory <= 6 ? "met" : "MISSED" }'
}
report compress 1.5
report uncompress 0.5
