#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
# With CI set, the whole suite runs a second time under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
kx_install_missing
kx_build default
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
ctest --preset default -j "$jobs"
if [ -n "${CI:-}" ] || [ -n "${KX_ASAN:-}" ]; then
    kx_build asan
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
        ctest --preset asan -j "$jobs"
fi
