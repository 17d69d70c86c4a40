#!/usr/bin/env bash
# Tries the tool with simulated modules without touching a real network: builds as ./run.sh does,
# then runs build/kx90n and build/kx90n-sim in a network namespace of their own, whose only
# addresses are 127.0.0.1 on the loopback and 127.0.0.2 on a virtual interface. The tool's address
# list then offers 127.0.0.2; press "启动" and the modules dial in there. Nothing outside the
# namespace can reach the tool's server, and nothing the two send leaves the machine.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: scripts/try.sh [--modules N] [--no-build] [SIMULATOR OPTION...] [-- TOOL OPTION...]

Runs the tool (build/kx90n) and N simulated modules (build/kx90n-sim, default 2, device
addresses 1 to N) in a private network namespace with the addresses 127.0.0.1 and 127.0.0.2.
Log in (admin, initial password tolvu), press 启动 (the address 127.0.0.2 is offered), and the
modules dial in; the simulator stops when the tool ends.

  --modules N   simulated modules, 1 to 249 (default 2)
  --no-build    start what build/ holds, without installing or building
  -h, --help    print this and start nothing

Options before "--" go to the simulator, after it to the tool (./build/kx90n --help).
The simulator's switches (./build/kx90n-sim --help):
  --channels N, --sensors N      channels and sensors per channel (default 10 and 40)
  --temperature T, --drift D     base temperature, drift in degrees per second
  --not-connected LIST           positions without a sensor, e.g. 1:5,2:7-9 ("未接")
  --not-recognised LIST          positions whose sensor is not recognised ("未识")
  --bad-serials LIST             positions whose serial number has a wrong check byte
  --empty-memory                 the serial-number memory starts all zero
  --reply-delay MS               every reply waits MS milliseconds
  faults:
  --split-replies [--split-pause MS]   every reply in two writes
  --drop-every N                 every N-th reply is not sent
  --garbage                      random bytes instead of each reply
  --close-after N                the connection closes after N frames, then dials again

Needs unshare and ip (util-linux, iproute2); as a user other than root, unprivileged user
namespaces (Debian's default): the programs then run as root of that namespace, and the files
they write still belong to you.
EOF
}

cd "$(dirname "$0")/.."

if [ "${KX_TRY_INSIDE:-}" != 1 ]; then
    modules=2
    build=1
    sim_args=()
    tool_args=()
    while [ $# -gt 0 ]; do
        case $1 in
        -h | --help)
            usage
            exit 0
            ;;
        --modules)
            [ $# -ge 2 ] || { echo "try.sh: --modules wants a number" >&2; exit 2; }
            modules=$2
            shift 2
            ;;
        --no-build)
            build=0
            shift
            ;;
        --)
            shift
            tool_args=("$@")
            break
            ;;
        *)
            sim_args+=("$1")
            shift
            ;;
        esac
    done
    if ! [[ $modules =~ ^[0-9]+$ ]] || [ "$modules" -lt 1 ] || [ "$modules" -gt 249 ]; then
        echo "try.sh: --modules wants a whole number from 1 to 249, not \"$modules\"" >&2
        exit 2
    fi
    for tool in unshare ip; do
        command -v "$tool" >/dev/null || { echo "try.sh: $tool is missing (apt install util-linux iproute2)" >&2; exit 1; }
    done
    if [ "$build" = 1 ]; then
        source scripts/setup.sh
        kx_install_missing
        kx_build default
    fi
    for program in build/kx90n build/kx90n-sim; do
        [ -x "$program" ] || { echo "try.sh: $program missing: run without --no-build" >&2; exit 1; }
    done
    namespace=(unshare -n)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare -rn)
    export KX_TRY_INSIDE=1 KX_TRY_MODULES=$modules
    # The simulator's and the tool's options travel as one list, split at an argument "--".
    exec "${namespace[@]}" "$0" "${sim_args[@]}" -- "${tool_args[@]}"
fi

# Inside the namespace.
sim_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    sim_args+=("$1")
    shift
done
[ $# -eq 0 ] || shift
ip link set lo up
ip link add kxtry0 type veth peer name kxtry1
ip addr add 127.0.0.2/32 dev kxtry0
ip link set kxtry0 up
ip link set kxtry1 up
echo "try.sh: a network of its own with 127.0.0.2; press 启动 and $KX_TRY_MODULES module(s) dial in" >&2
./build/kx90n-sim --host first-local --count "$KX_TRY_MODULES" "${sim_args[@]}" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
./build/kx90n "$@"
