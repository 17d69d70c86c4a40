#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
kx_install_missing
kx_build default
exec ./build/kx90n "$@"
