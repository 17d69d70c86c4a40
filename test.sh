#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
kx_install_missing
kx_build default
export QT_QPA_PLATFORM=offscreen
ctest --preset default -j "$(nproc)"
