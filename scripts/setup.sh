# Shared set-up of run.sh and test.sh: installs the Debian packages that are missing, then
# configures and builds in build/. Sourced, not run.

KX_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev iproute2
             qtkeychain-qt6-dev libsodium-dev fonts-noto-cjk qt6-translations-l10n dbus gnome-keyring
             xvfb xauth at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi)
# The history: Qt SQL's SQLite driver for its store, Qt Charts for its trend chart (whose CMake
# package needs Qt OpenGL's, which Debian does not pull in with it).
KX_PACKAGES+=(libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev libqt6opengl6-dev)
# The Debian package: its pieces (manual pages, icons), its build (CPack's dependency list) and
# its checks (packaging/check-package.sh).
KX_PACKAGES+=(help2man librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream xvfb xdotool)
# The commissioning report: the Latin face of its hex and digits, and the tools its tests read
# the PDF with (pdftotext, pdffonts, pdfinfo).
KX_PACKAGES+=(fonts-dejavu-core poppler-utils)
# The bridge: libmosquitto to build it; for its tests a broker each test starts, its password tool,
# the command-line clients and openssl for a test CA.
KX_PACKAGES+=(libmosquitto-dev mosquitto mosquitto-clients openssl)
# Spreadsheets as users open the CSV exports (LibreOffice Calc, headless), and the JSON Schema
# check of the bridge's messages.
KX_PACKAGES+=(libreoffice-calc-nogui python3-jsonschema)
# The English interface: lupdate and lrelease, their CMake package (qt_add_translations), and the
# toolkit's own translations.
KX_PACKAGES+=(qt6-l10n-tools qt6-tools-dev qt6-translations-l10n)

kx_install_missing() {
    local missing=()
    for p in "${KX_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

kx_build() {
    local preset=${1:-default}
    local dir=build
    [ "$preset" = default ] || dir=build-$preset
    if [ ! -f "$dir/build.ninja" ]; then
        cmake --preset "$preset" >/dev/null
    fi
    cmake --build --preset "$preset"
}
