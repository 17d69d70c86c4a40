#!/usr/bin/env bash
# Takes docs/names-dialog.png: the dialog "编辑名称" of page "站点总览" for a module of ten
# configured channels with 40 positions each, on a virtual 1366 x 768 screen with a window
# manager, as a person sees it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
kx_install_missing openbox imagemagick
kx_build default
out=${1:-docs/names-dialog.png}
ready=$(mktemp -u)
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    openbox & wm=$!
    sleep 1
    ./build/tests/site/site_showcase --names-dialog --ready "$1" & app=$!
    for _ in $(seq 600); do [ -e "$1" ] && break; sleep 0.1; done
    sleep 1
    import -window root "$2"
    kill $app $wm' bash "$ready" "$out"
rm -f "$ready"
echo "$out"
