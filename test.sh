#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
#   0. the layout check: every C and C++ file as clang-format lays it out, and no file name in
#      two folders (ARCHITECTURE.md's names rule);
#   1. the release build (warnings are errors) and its whole test suite;
#   2. the same suite built by clang with AddressSanitizer and UndefinedBehaviorSanitizer (leaks
#      reported);
#   3. the fuzz check (fuzz/run.sh --check): every kept fuzz input, then a fixed number of runs
#      of each target from a fixed seed, so that a commit always gives the same result.
# QN_TEST_QUICK=1 runs step 1 only.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
qn_install_deps "${QN_BUILD_PACKAGES[@]}" "${QN_TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== layout"
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
twice=$(git ls-files '*.c' '*.cpp' '*.h' | grep -v '^tests/\|^fuzz/' | xargs -n1 basename |
  grep -vx 'main.cpp\|limits.h' | sort | uniq -d)
if [ -n "$twice" ]; then
  echo "file names in more than one folder: $twice" >&2
  exit 1
fi

echo "== release build and tests"
qn_configure_and_build build -DCMAKE_BUILD_TYPE=Release -DQN_WERROR=ON
ctest --test-dir build --output-on-failure -j"$jobs"

[ "${QN_TEST_QUICK:-0}" = 1 ] && exit 0

echo "== sanitizer build and tests"
# Built with clang, so that both of Debian's compilers build the whole project.
qn_configure_and_build build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_SANITIZE=ON \
  -DQN_BUILD_BENCH=OFF -DQN_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt and its libraries leak nothing that LeakSanitizer reports here; no suppressions needed.
# The Debian package is checked once, in the release build. The corpus tests start the built
# qn once a file, hundreds of times: LeakSanitizer's tracer can itself fail at the exit of a
# qn whose Qt threads are still ending, so they run without leak checks (the address and
# undefined-behaviour checks stay); every other test keeps them.
ctest --test-dir build-asan --output-on-failure -j"$jobs" -E '^packaging\.deb$|^corpus\.'
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j"$jobs" \
  -R '^corpus\.'

echo "== fuzzing"
# Leaks are the sanitizer suite's to find; LeakSanitizer's tracer can itself fail at the exit
# of a fuzzer that started Qt's threads, which would make this step flaky.
ASAN_OPTIONS=detect_leaks=0 fuzz/run.sh --check
