#!/usr/bin/env bash
# Takes docs/site.png: page "站点总览" with 20 simulated modules, some away or silent, on a
# virtual 1366 x 768 screen with a window manager, so that the window is maximised as a person
# sees it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
kx_install_missing openbox imagemagick
kx_build default
out=${1:-docs/site.png}
ready=$(mktemp -u)
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    openbox & wm=$!
    sleep 1
    ./build/tests/site/site_showcase --ready "$1" & app=$!
    for _ in $(seq 600); do [ -e "$1" ] && break; sleep 0.1; done
    sleep 1
    import -window root "$2"
    kill $app $wm' bash "$ready" "$out"
rm -f "$ready"
echo "$out"
