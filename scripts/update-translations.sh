#!/usr/bin/env bash
# Brings translations/kx90n_en.ts up to the sources: new texts come in unfinished, texts no
# longer in the sources go. Then fill the new ones (scripts/ts-tool.py dump --unfinished, apply)
# and check: scripts/ts-tool.py check translations/kx90n_en.ts.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
"$lupdate" -silent -no-obsolete -locations relative -source-language zh_CN -target-language en \
    -extensions cpp,h -I src -I . src bridge -ts translations/kx90n_en.ts
