#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
qn_install_deps "${QN_BUILD_PACKAGES[@]}" "${QN_TEST_PACKAGES[@]}"

qn_configure_and_build build -DCMAKE_BUILD_TYPE=Release
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
