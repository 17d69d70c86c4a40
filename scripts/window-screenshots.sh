#!/usr/bin/env bash
# Takes docs/window-<W>x<H>-<channels>x<sensors>-<page>.png: every page of the main window with
# 1 x 40, 4 x 40 and 10 x 160 sensors after one read of all channels, on virtual screens of
# 1920 x 1080 and 1366 x 768 with a window manager, so that the window is maximised as a person
# sees it. PAGES and GRIDS choose pictures; KX_SHOWCASE_LANGUAGE=en takes them in English, as
# docs/window-en-<W>x<H>-<channels>x<sensors>-<page>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
kx_install_missing openbox imagemagick
kx_build default
out=${1:-docs}
pages=${PAGES:-"0 1 2 3 4 5 6 7"}
grids=${GRIDS:-"1x40 4x40 10x160"}
language=${KX_SHOWCASE_LANGUAGE:+-$KX_SHOWCASE_LANGUAGE}
for screen in 1920x1080 1366x768; do
    for grid in $grids; do
        for page in $pages; do
            # The other pages do not depend on the grid: one picture of them is enough.
            if [ "$page" != 0 ] && [ "$grid" != 10x160 ]; then continue; fi
            ready=$(mktemp -u)
            file="$out/window$language-$screen-$grid-$page.png"
            xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
                openbox & wm=$!
                sleep 1
                ./build/tests/app/window_showcase "$1" "$2" "$3" "$4" & app=$!
                for _ in $(seq 300); do [ -e "$4" ] && break; sleep 0.1; done
                sleep 1
                import -window root "$5"
                kill $app $wm' bash "${grid%x*}" "${grid#*x}" "$page" "$ready" "$file"
            rm -f "$ready"
            echo "$file"
        done
    done
done
