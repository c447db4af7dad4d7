#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz, everything instrumented) and runs them, up
# to one target per core at a time (QN_FUZZ_JOBS to change that). Prints every target's
# executions and time. Exits 1 when a target finds a fault (a crash, a failed check, a leak, a
# hang or runaway memory), naming the input that found it.
#
#   fuzz/run.sh [SECONDS]  hunts: each target for SECONDS (default 60) from a random seed,
#                          starting from its kept inputs and ../shared/corpus (rtf_read).
#   fuzz/run.sh --check    what ./test.sh runs, the same on every run of a commit: each target
#                          replays its kept inputs whole, then makes a fixed number of runs from
#                          a fixed seed, starting from those inputs only.
set -euo pipefail
usage() {
  echo "usage: fuzz/run.sh [SECONDS | --check]" >&2
  exit 2
}
check=0
seconds=60
case ${1:-} in
  --check) check=1 ;;
  '') ;;
  *) [[ $1 =~ ^[1-9][0-9]*$ ]] || usage; seconds=$1 ;;
esac
[ $# -le 1 ] || usage
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
jobs=${QN_FUZZ_JOBS:-$(nproc)}

# Every library is compiled with coverage and the sanitizers, so the fuzzers see into them.
# Not with the depth of the stack as coverage: it counts bytes of a stack whose start moves
# with the environment and the arguments, so a check would not give every checkout the same.
echo "fuzz: building in $build"
mkdir -p "$build"
coverage="-fsanitize=fuzzer-no-link -fno-sanitize-coverage=stack-depth"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQN_SANITIZE=ON -DQN_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$coverage" -DCMAKE_CXX_FLAGS="$coverage" \
  >"$build/fuzz-configure.log" 2>&1 || { cat "$build/fuzz-configure.log" >&2; exit 1; }
if ! grep -q '^QN_HAVE_LIBFUZZER:INTERNAL=1' "$build/CMakeCache.txt"; then
  echo "fuzz: clang's fuzzer runtime is missing (Debian: clang libclang-rt-14-dev)" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >"$build/fuzz-build.log" 2>&1 ||
  { tail -50 "$build/fuzz-build.log" >&2; exit 1; }

# name, longest input, runs of a check (each about 20 s here), then the seed folders that
# hunting reads besides the kept inputs, fuzz/corpus/NAME and fuzz/regressions/NAME.
targets=(
  "rtf_read 16384 15000 $root/../shared/corpus/rtf"
  "metafile 8192 12000"
  "docx_read 16384 12000"
  "odt_read 16384 24000"
  "document_check 16384 14000"
  "filtertext_backward 8192 110000"
  "decode_hexa 4096 400000"
  "decode_rle 4096 200000"
  "decode_dpcm 4096 200000"
  "roundtrip 8192 20000"
  "qnbuffer_ops 1024 15000"
  "stream 8192 20000"
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[ -f "$root/fuzz/lsan.supp" ] && export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export QT_QPA_PLATFORM=offscreen

# Hunts go on from the corpus that earlier hunts gathered; a check starts afresh, elsewhere.
work_dir=$build/fuzz-runs
[ "$check" = 1 ] && work_dir=$build/fuzz-check
fuzz_one() {
  local name=$1 max_len=$2 runs=$3; shift 3
  local work=$work_dir/$name dir file
  local fuzzer=$build/fuzz/fuzz_$name
  local limits=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/crashes/")
  local options=(-max_len="$max_len" -print_final_stats=1)
  [ -f "$root/fuzz/$name.dict" ] && options+=(-dict="$root/fuzz/$name.dict")
  # In the same order everywhere: a check's result depends on it.
  local kept=()
  mapfile -t kept < <(find "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name" \
    -maxdepth 1 -type f -name '[!.]*' 2>/dev/null | LC_ALL=C sort)
  local start=$SECONDS status=0
  if [ "$check" = 1 ]; then
    # A fresh corpus each time: libFuzzer's runs depend on all that its corpus holds. The
    # seeds go in by a list, in that list's order (a folder is read in the file system's).
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/crashes" "$work/seeds"
    local list=() i=0
    for file in "${kept[@]}"; do
      i=$((i + 1))
      cp "$file" "$work/seeds/$i"
      list+=("$work/seeds/$i")
    done
    (IFS=,; echo "${list[*]}") >"$work/seeds.list"
    # Replayed whole: the fuzzing below cuts its seeds to -max_len.
    if [ ${#kept[@]} -gt 0 ]; then
      "$fuzzer" "${limits[@]}" "${kept[@]}" >"$work/replay.log" 2>&1 || status=$?
    fi
    # Nothing that depends on time, on other processes or on where things are in memory: no
    # reloading of the corpus, no leak runs (they count the allocations of every thread), Qt's
    # hashes unseeded, addresses the same each time (some paths through the code follow them),
    # no mutations guided by the operands of comparisons (addresses among them).
    if [ "$status" -eq 0 ]; then
      QT_HASH_SEED=0 "${same_addresses[@]}" "$fuzzer" "${limits[@]}" "${options[@]}" \
        -seed=1 -runs="$runs" -reload=0 -detect_leaks=0 -use_cmp=0 \
        -seed_inputs=@"$work/seeds.list" "$work/corpus" >"$work/log" 2>&1 || status=$?
    fi
  else
    rm -rf "$work/crashes"
    mkdir -p "$work/corpus" "$work/crashes"
    local seeds=()
    for dir in "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name" "$@"; do
      [ -d "$dir" ] && seeds+=("$dir")
    done
    # The first folder gathers what the fuzzer finds; the committed seeds are only read.
    "$fuzzer" "${limits[@]}" "${options[@]}" -max_total_time="$seconds" \
      "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1 || status=$?
  fi
  echo "$status $((SECONDS - start))" >"$work/result"
}

if [ "$check" = 1 ]; then
  same_addresses=(setarch "$(uname -m)" -R)
  if ! "${same_addresses[@]}" true 2>/dev/null; then
    echo "fuzz: address randomisation cannot be turned off here (setarch -R): runs may vary" >&2
    same_addresses=()
  fi
  echo "fuzz: ${#targets[@]} targets, kept inputs then fixed runs from seed 1, $jobs at a time"
else
  echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
fi
started=$SECONDS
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
printf '%-22s %12s %9s %8s  %s\n' target executions new-units seconds result
for entry in "${targets[@]}"; do
  name=${entry%% *}
  work=$work_dir/$name
  read -r status took <"$work/result"
  executions=- units=-  # a kept input failed: no fuzzing
  if [ -f "$work/log" ]; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    units=$(sed -n 's/^stat::new_units_added: *//p' "$work/log" | tail -1)
  fi
  artifacts=$(find "$work/crashes" -type f | sort)
  if [ "$status" -eq 0 ] && [ -z "$artifacts" ]; then
    result=clean
  else
    result="FAULT (status $status)"
    failed=$((failed + 1))
  fi
  printf '%-22s %12s %9s %8s  %s\n' "$name" "${executions:-?}" "${units:-?}" "$took" "$result"
done

for entry in "${targets[@]}"; do
  name=${entry%% *}
  work=$work_dir/$name
  read -r status took <"$work/result"
  artifacts=$(find "$work/crashes" -type f | sort)
  [ "$status" -eq 0 ] && [ -z "$artifacts" ] && continue
  log=$work/log
  if [ ! -f "$log" ]; then
    log=$work/replay.log
    echo
    echo "=== $name: a kept input fails: $log"
    grep '^Running:' "$log" | tail -1 || true
  else
    echo
    echo "=== $name: $log"
  fi
  grep -E 'ERROR|SUMMARY|check failed|runtime error|Test unit written|==[0-9]+==' "$log" |
    head -20 || true
  for file in $artifacts; do
    echo "input: $file"
    echo "  replay: $build/fuzz/fuzz_$name $file"
    kept=$(kept_as "$name" "$file")
    if [ -n "$kept" ]; then
      echo "  already kept as $kept: that fault is still open"
    else
      echo "  minimise: $build/fuzz/fuzz_$name -minimize_crash=1 -runs=100000 $file"
      echo "  keep it: cp MINIMISED $root/fuzz/regressions/$name/WHAT_IT_HOLDS"
    fi
  done
done

if [ "$failed" -ne 0 ]; then
  echo "fuzz: $failed of ${#targets[@]} targets found a fault ($((SECONDS - started)) s)"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets clean ($((SECONDS - started)) s)"
