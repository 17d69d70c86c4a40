#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool with one simulated module beside it.
# The module dials the first address the tool offers in its address list, port 10000, once a
# second until "启动" is pressed, and is stopped when the tool exits. KX_SIM_ARGS adds options
# for it (./build/kx90n-sim --help; a --host or --port there wins), KX_SIM=0 leaves it out.
set -euo pipefail
cd "$(dirname "$0")"

case ${1:-} in
-h | --help)
    cat <<'HELP'
Usage: ./run.sh [TOOL OPTION...]
       ./run.sh --try [TRY OPTION...]

Installs the Debian packages that are missing (with sudo when not root), builds in build/,
and starts the tool (build/kx90n) with one simulated module (build/kx90n-sim) that dials the
first address the tool offers, port 10000, until 启动 is pressed. Log in as admin with the
initial password tolvu (docs/login.md). The settings files live in build/.

  TOOL OPTION     passed to the tool, e.g. --settings-dir DIR (./build/kx90n --help)
  --try           run scripts/try.sh instead: the tool and simulated modules in a network
                  namespace of their own (127.0.0.2), touching no real network;
                  ./run.sh --try --help lists its options and the simulator's fault switches
  -h, --help      print this and start nothing

Environment:
  KX_SIM_ARGS     options for the simulated module, e.g. "--drop-every 5 --sensors 160"
                  (./build/kx90n-sim --help; a --host or --port there wins)
  KX_SIM=0        start no simulated module

Without a namespace the module dials the machine's first address besides 127.0.0.1, and
the tool's server listens where 启动 says: other machines of that network can reach it.
HELP
    exit 0
    ;;
--try)
    shift
    exec scripts/try.sh "$@"
    ;;
esac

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
