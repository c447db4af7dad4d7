#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (with FILE when given).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
qn_install_deps "${QN_BUILD_PACKAGES[@]}"

qn_configure_and_build build -DCMAKE_BUILD_TYPE=Release
if [ -x build/app/qn ]; then
  exec build/app/qn "$@"
fi
exec build/tools/qnfilter --help
