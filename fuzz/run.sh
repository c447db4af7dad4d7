#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz, everything instrumented) and runs each for
# SECONDS (default 60), up to one target per core at a time (QN_FUZZ_JOBS to change that).
# Prints every target's executions and time. Exits 1 when a target finds a fault (a crash, a
# failed check, a leak, a hang or runaway memory), naming the input that found it.
#
# Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
jobs=${QN_FUZZ_JOBS:-$(nproc)}

# Every library is compiled with coverage and the sanitizers, so the fuzzers see into them.
echo "fuzz: building in $build"
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQN_SANITIZE=ON -DQN_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  >"$build/fuzz-configure.log" 2>&1 || { cat "$build/fuzz-configure.log" >&2; exit 1; }
if ! grep -q '^QN_HAVE_LIBFUZZER:INTERNAL=1' "$build/CMakeCache.txt"; then
  echo "fuzz: clang's fuzzer runtime is missing (Debian: clang libclang-rt-14-dev)" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >"$build/fuzz-build.log" 2>&1 ||
  { tail -50 "$build/fuzz-build.log" >&2; exit 1; }

# name, longest input, then the seed folders besides fuzz/corpus/NAME and fuzz/regressions/NAME.
targets=(
  "rtf_read 16384 $root/../shared/corpus/rtf"
  "filtertext_backward 8192"
  "decode_hexa 4096"
  "decode_rle 4096"
  "decode_dpcm 4096"
  "roundtrip 8192"
  "qnbuffer_ops 1024"
  "stream 8192"
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[ -f "$root/fuzz/lsan.supp" ] && export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export QT_QPA_PLATFORM=offscreen

runs=$build/fuzz-runs
fuzz_one() {
  local name=$1 max_len=$2; shift 2
  local work=$runs/$name seeds=() dir
  rm -rf "$work/crashes"
  mkdir -p "$work/corpus" "$work/crashes"
  for dir in "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name" "$@"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  local options=()
  [ -f "$root/fuzz/$name.dict" ] && options+=(-dict="$root/fuzz/$name.dict")
  local start=$SECONDS status=0
  # The first folder gathers what the fuzzer finds; the committed seeds are only read.
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/crashes/" \
    "${options[@]}" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$work/result"
}

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
running=0
for entry in "${targets[@]}"; do
  # shellcheck disable=SC2086
  fuzz_one $entry &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# The regression input with the same bytes as FILE, if there is one.
kept_as() {
  local sum regression
  sum=$(sha1sum <"$2" | cut -d' ' -f1)
  for regression in "$root/fuzz/regressions/$1"/*; do
    [ -f "$regression" ] || continue
    if [ "$(sha1sum <"$regression" | cut -d' ' -f1)" = "$sum" ]; then
      echo "${regression#"$root"/}"
      return
    fi
  done
}

failed=0
printf '%-22s %12s %8s  %s\n' target executions seconds result
for entry in "${targets[@]}"; do
  name=${entry%% *}
  work=$runs/$name
  read -r status took <"$work/result"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  artifacts=$(find "$work/crashes" -type f | sort)
  if [ "$status" -eq 0 ] && [ -z "$artifacts" ]; then
    result=clean
  else
    result="FAULT (status $status)"
    failed=$((failed + 1))
  fi
  printf '%-22s %12s %8s  %s\n' "$name" "${executions:-?}" "$took" "$result"
done

for entry in "${targets[@]}"; do
  name=${entry%% *}
  work=$runs/$name
  read -r status took <"$work/result"
  artifacts=$(find "$work/crashes" -type f | sort)
  [ "$status" -eq 0 ] && [ -z "$artifacts" ] && continue
  echo
  echo "=== $name: $work/log"
  grep -E 'ERROR|SUMMARY|check failed|runtime error|Test unit written|==[0-9]+==' "$work/log" |
    head -20 || true
  for file in $artifacts; do
    echo "input: $file"
    echo "  replay: $build/fuzz/fuzz_$name $file"
    kept=$(kept_as "$name" "$file")
    if [ -n "$kept" ]; then
      echo "  already kept as $kept: that fault is still open"
    else
      echo "  keep it: cp $file $root/fuzz/regressions/$name/WHAT_IT_HOLDS"
    fi
  done
done

if [ "$failed" -ne 0 ]; then
  echo "fuzz: $failed of ${#targets[@]} targets found a fault"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets clean"
