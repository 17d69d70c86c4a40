#!/usr/bin/env bash
# Takes docs/report-failing.png and docs/report-passing.png: the first page of the commissioning
# report after a check that fails and after one that passes, as a PDF viewer shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
kx_install_missing poppler-utils
kx_build default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen ./build/tests/commissioning/report_showcase "$work"
for name in failing passing; do
    pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$work/$name.pdf" "docs/report-$name"
    echo "docs/report-$name.png"
done
