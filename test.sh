#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, and builds and checks the Debian package;
# exits non-zero on any failure.
# With CI set, the whole suite runs a second time under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
# Help prints and starts nothing, not even the set-up.
./run.sh --help >/dev/null
scripts/try.sh --help >/dev/null
source scripts/setup.sh
kx_install_missing
kx_build default
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
ctest --preset default -j "$jobs"
# The Debian packages (the tool, the bridge, the simulator), built and then checked as Debian's
# tools, an installing user and a server see them.
cmake --build --preset default --target package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
packaging/check-package.sh build/{kx90n,kx90n-bridge,kx90n-sim}_"${version}"_amd64.deb
if [ -n "${CI:-}" ] || [ -n "${KX_ASAN:-}" ]; then
    kx_build asan
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
        ctest --preset asan -j "$jobs"
fi
