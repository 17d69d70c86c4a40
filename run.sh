#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool with one simulated module beside it.
# The module dials the first address the tool offers in its address list, port 10000, once a
# second until "启动" is pressed, and is stopped when the tool exits. KX_SIM_ARGS adds options
# for it (./build/kx90n-sim --help; a --host or --port there wins), KX_SIM=0 leaves it out.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
kx_install_missing
kx_build default
if [ "${KX_SIM:-1}" != 0 ]; then
    # KX_SIM_ARGS is split into words on purpose: it is a list of options.
    # shellcheck disable=SC2086
    ./build/kx90n-sim --host first-local ${KX_SIM_ARGS:-} &
    sim_pid=$!
    trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
    # A signal ends the script through exit, so that the EXIT trap runs.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
fi
./build/kx90n "$@"
