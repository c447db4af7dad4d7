#!/usr/bin/env bash
# Times qnfilter against basenc in one run, on English-like text and on random bytes of 64 and
# 256 MiB, in both directions:
#   compress:   qnfilter -q      against basenc --base16 -w0
#   uncompress: qnfilter -q -d   against basenc -d --base16, each on its own compressed form
# each written four ways: to /dev/null after 3 s idle, to /dev/null back to back, to a new file,
# and through a pipe to cat. The two tools take turns. Prints, and writes to REPORT, the median
# wall time of each and their ratio, the median processor time (user + system, all threads)
# beside it, and each tool's peak memory against the data's size. Then small inputs (1 and
# 64 KiB), where starting the program is most of the work: the mean wall and processor time of
# a run, over a loop of runs to /dev/null and through a pipe.
# Targets: time ratio at most 0.5 (compress) and 0.33 (uncompress) to /dev/null and through a
# pipe; peak memory at most the input (compress) or the restored text (uncompress) + 16 MiB.
#
# Usage: bench/compare.sh [BUILD_DIR [ROUNDS [REPORT]]]
#   defaults: build, 5 rounds (3 of them idle), BUILD_DIR/compare.txt
#   QNFILTER=PATH times another qnfilter; SIZES="64", KINDS="text" and SMALL="1" (KiB; "" for
#   none) narrow the run; SMALL_RUNS (default 200) sets the runs per small timing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qn_install_deps time coreutils  # /usr/bin/time and basenc
build=${1:-build}
rounds=${2:-5}
report=${3:-$build/compare.txt}
idle_rounds=$(((rounds + 1) / 2))
qnfilter=${QNFILTER:-$build/tools/qnfilter}
englishtext=$build/bench/englishtext
sizes=${SIZES:-64 256}
kinds=${KINDS:-text random}
small=${SMALL-1 64}
small_runs=${SMALL_RUNS:-200}
for tool in "$qnfilter" "$englishtext"; do
  [ -x "$tool" ] || { echo "compare.sh: $tool: not built (cmake --build $build)" >&2; exit 1; }
done
for tool in basenc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool: not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME MODE COMMAND...: one timed run; appends "seconds peak-KiB cpu-seconds" to
# $work/NAME.
run() {
  local name=$1 mode=$2 start end
  shift 2
  rm -f "$work/out"
  [ "$mode" = idle ] && sleep 3
  start=$EPOCHREALTIME
  case $mode in
    idle|null) /usr/bin/time -v -o "$work/time" "$@" >/dev/null ;;
    file) /usr/bin/time -v -o "$work/time" "$@" >"$work/out" ;;
    pipe) /usr/bin/time -v -o "$work/time" "$@" | cat >/dev/null ;;
  esac
  end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" '/Maximum resident set size/ { kib = $NF }
    /User time \(seconds\)|System time \(seconds\)/ { cpu += $NF }
    END { printf "%.4f %d %.4f\n", end - start, kib, cpu }' "$work/time" >>"$work/$name"
}

# median NAME [COLUMN]: the median wall time (or column 3, processor time) of NAME's runs;
# peak NAME: their largest peak memory (KiB).
median() {
  sort -n -k"${2:-1}","${2:-1}" "$work/$1" |
    awk -v c="${2:-1}" '{ t[NR] = $c } END { print t[int((NR + 1) / 2)] }'
}
peak() { sort -n -k2,2 "$work/$1" | tail -n 1 | awk '{ print $2 }'; }

{
  echo "qnfilter against basenc: median wall seconds of $rounds runs ($idle_rounds after 3 s idle),"
  echo "and median processor seconds (user + system) of the same runs"
  printf '%-7s %5s %-10s %-5s %9s %9s %6s %-11s %8s %8s %6s\n' data MiB direction to qnfilter \
    basenc ratio target "qn cpu" "b cpu" ratio
} >"$report"
memory_rows=()
for kind in $kinds; do
  for size in $sizes; do
    bytes=$((size << 20))
    data=$work/data
    if [ "$kind" = random ]; then "$englishtext" "$bytes" random >"$data"; else "$englishtext" "$bytes" >"$data"; fi
    "$qnfilter" -q "$data" >"$data.qn"
    basenc --base16 -w0 "$data" >"$data.b16"
    "$qnfilter" -q -d "$data.qn" | cmp -s - "$data" ||
      { echo "compare.sh: qnfilter does not restore the $kind" >&2; exit 1; }
    rm -f "$work"/qn-* "$work"/basenc-*
    for mode in idle null file pipe; do
      count=$rounds
      [ "$mode" = idle ] && count=$idle_rounds
      for ((round = 0; round < count; round++)); do
        run "qn-compress-$mode" "$mode" "$qnfilter" -q "$data"
        run "basenc-compress-$mode" "$mode" basenc --base16 -w0 "$data"
        run "qn-uncompress-$mode" "$mode" "$qnfilter" -q -d "$data.qn"
        run "basenc-uncompress-$mode" "$mode" basenc -d --base16 "$data.b16"
      done
    done
    for direction in compress uncompress; do
      target=0.5
      [ "$direction" = uncompress ] && target=0.33
      for mode in idle null file pipe; do
        qt=$(median "qn-$direction-$mode")
        bt=$(median "basenc-$direction-$mode")
        qc=$(median "qn-$direction-$mode" 3)
        bc=$(median "basenc-$direction-$mode" 3)
        label=$mode
        [ "$mode" = idle ] && label="null, idle"
        [ "$mode" = null ] && label="null"
        awk -v k="$kind" -v s="$size" -v d="$direction" -v m="$mode" -v qt="$qt" -v bt="$bt" \
            -v qc="$qc" -v bc="$bc" -v target="$target" 'BEGIN {
          ratio = qt / bt
          verdict = m == "file" ? "-" : sprintf("%.2f %s", target, ratio <= target ? "met" : "MISSED")
          printf "%-7s %5d %-10s %-5s %9.3f %9.3f %6.2f %-11s %8.3f %8.3f %6.2f\n", k, s, d, m,
                 qt, bt, ratio, verdict, qc, bc, (bc > 0 ? qc / bc : 0)
        }' >>"$report"
      done
      qk=0; bk=0
      for mode in idle null file pipe; do
        qk=$(( $(peak "qn-$direction-$mode") > qk ? $(peak "qn-$direction-$mode") : qk ))
        bk=$(( $(peak "basenc-$direction-$mode") > bk ? $(peak "basenc-$direction-$mode") : bk ))
      done
      memory_rows+=("$kind $size $direction $qk $bk")
    done
  done
done
{
  echo
  echo "peak memory, MiB: the data (input to compress, restored text to uncompress) + extra"
  printf '%-7s %5s %-10s %9s %9s %8s %s\n' data MiB direction qnfilter basenc extra target
  for row in "${memory_rows[@]}"; do
    read -r kind size direction qk bk <<<"$row"
    awk -v k="$kind" -v s="$size" -v d="$direction" -v qk="$qk" -v bk="$bk" 'BEGIN {
      q = qk / 1024; extra = q - s
      printf "%-7s %5d %-10s %9.1f %9.1f %8.1f %s\n", k, s, d, q, bk / 1024, extra,
             extra <= 16 ? "met" : "MISSED"
    }'
  done
} >>"$report"

# loop MODE RUNS COMMAND...: RUNS runs of COMMAND one after the other; prints the mean wall and
# processor milliseconds of one run (the loop's shell counts for both tools alike).
loop() {
  local mode=$1 runs=$2
  shift 2
  /usr/bin/time -f "%e %U %S" -o "$work/time" bash -c '
    mode=$1 runs=$2; shift 2
    for ((i = 0; i < runs; i++)); do
      if [ "$mode" = pipe ]; then "$@" | cat >/dev/null; else "$@" >/dev/null; fi
    done' loop "$mode" "$runs" "$@"
  awk -v n="$runs" '{ printf "%.3f %.3f", $1 * 1000 / n, ($2 + $3) * 1000 / n }' "$work/time"
}

if [ -n "$small" ]; then
  {
    echo
    echo "small inputs: mean milliseconds of one run, over $small_runs runs each (wall, processor)"
    printf '%-7s %5s %-10s %-5s %9s %9s %6s %8s %8s %6s\n' data KiB direction to qnfilter basenc \
      ratio "qn cpu" "b cpu" ratio
  } >>"$report"
  for kind in $kinds; do
    for size in $small; do
      data=$work/small
      if [ "$kind" = random ]; then "$englishtext" $((size << 10)) random >"$data"
      else "$englishtext" $((size << 10)) >"$data"; fi
      "$qnfilter" -q "$data" >"$data.qn"
      basenc --base16 -w0 "$data" >"$data.b16"
      for direction in compress uncompress; do
        for mode in null pipe; do
          if [ "$direction" = compress ]; then
            q=$(loop "$mode" "$small_runs" "$qnfilter" -q "$data")
            b=$(loop "$mode" "$small_runs" basenc --base16 -w0 "$data")
          else
            q=$(loop "$mode" "$small_runs" "$qnfilter" -q -d "$data.qn")
            b=$(loop "$mode" "$small_runs" basenc -d --base16 "$data.b16")
          fi
          read -r qt qc <<<"$q"
          read -r bt bc <<<"$b"
          awk -v k="$kind" -v s="$size" -v d="$direction" -v m="$mode" -v qt="$qt" -v bt="$bt" \
              -v qc="$qc" -v bc="$bc" 'BEGIN {
            printf "%-7s %5d %-10s %-5s %9.3f %9.3f %6.2f %8.3f %8.3f %6.2f\n", k, s, d, m, qt, bt,
                   qt / bt, qc, bc, (bc > 0 ? qc / bc : 0)
          }' >>"$report"
        done
      done
    done
  done
fi
cat "$report"
