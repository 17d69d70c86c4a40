#!/usr/bin/env bash
# Checks built packages the way Debian's tools, an installing user and a server see them. For every
# package: lintian reports no error and no warning, every program in it has a manual page and
# answers --version with the package's version (as root and as nobody, when run by root), and its
# documents carry the copyright notice and the changelog. Then, by package:
#   kx90n         the desktop entry, the AppStream metadata and the icon validate, the links of the
#                 installed README and documents lead to installed files, and the installed layout
#                 test passes (test-installed-layout.sh);
#   kx90n-bridge  nothing of the window comes with it (its Depends, what they pull in, and ldd), its
#                 configuration is a conffile, its unit passes systemd-analyze verify and uses that
#                 configuration, and the bridge runs with the configuration as shipped: in a network
#                 namespace of its own with a Mosquitto broker and a simulated module (from
#                 kx90n-sim, when given) it publishes its status and the module's readings, then
#                 stops with status 0 (as root and as nobody, when run by root).
# Usage: packaging/check-package.sh DEB...   (build/kx90n_<version>_amd64.deb and the others)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "package: FAILED: $*" >&2
    exit 1
}
[ $# -gt 0 ] || fail "usage: check-package.sh DEB..."

# The users a program is run as: the one running this, and nobody when that is root.
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
runners=(self)
[ "$(id -u)" -ne 0 ] || runners+=(nobody)
run_as() {
    local who=$1
    shift
    if [ "$who" = nobody ]; then "${as_nobody[@]}" "$@"; else "$@"; fi
}

# What a server must not get with the bridge: the window's toolkit, its display libraries, fonts.
gui='^(libqt6(gui|widgets|charts|opengl|openglwidgets|printsupport|svg|keychain)|libx11-|libxcb|libxkbcommon|libwayland|libgl1|libegl|libopengl|libgles|libfontconfig|libfreetype|libharfbuzz|libpng|libjpeg|libgtk|fonts-)'

declare -A unpacked debs
for deb in "$@"; do
    deb=$(realpath "$deb")
    package=$(dpkg-deb -f "$deb" Package)
    version=$(dpkg-deb -f "$deb" Version)
    echo "package: $(basename "$deb")"
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
        fail "$package: lintian reports an error or a warning"
    root=$work/$package
    dpkg-deb -x "$deb" "$root"
    unpacked[$package]=$root
    debs[$package]=$deb
    for f in copyright changelog.gz; do
        [ -f "$root/usr/share/doc/$package/$f" ] || fail "$package: usr/share/doc/$package/$f missing"
    done
    shopt -s nullglob
    programs=("$root"/usr/bin/*)
    shopt -u nullglob
    [ ${#programs[@]} -ge 1 ] || fail "$package: no program in usr/bin"
    for program in "${programs[@]}"; do
        name=$(basename "$program")
        [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$package: no manual page for $name"
        for who in "${runners[@]}"; do
            got=$(cd / && run_as "$who" env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1) ||
                fail "$name --version as $who: $got"
            [ "$got" = "$name $version" ] || fail "$name --version as $who says \"$got\", not \"$name $version\""
        done
    done
done

# kx90n: the desktop's view of it, its documents, where it writes.
if root=${unpacked[kx90n]:-}; [ -n "$root" ]; then
    shopt -s nullglob
    desktop=("$root"/usr/share/applications/*.desktop)
    metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
    shopt -u nullglob
    [ ${#desktop[@]} -eq 1 ] || fail "expected one desktop entry, found ${#desktop[@]}"
    [ ${#metainfo[@]} -eq 1 ] || fail "expected one AppStream file, found ${#metainfo[@]}"
    said=$(desktop-file-validate "${desktop[0]}" 2>&1) || fail "desktop-file-validate: $said"
    [ -z "$said" ] || fail "desktop-file-validate: $said"
    grep -q '^Name=[[:print:]]*$' "${desktop[0]}" || fail "the desktop entry has no English Name"
    grep -q '^Name\[zh_CN\]=' "${desktop[0]}" || fail "the desktop entry has no Name[zh_CN]"
    appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream.log")"

    # The icon the entry names, in every size it is installed in.
    icon=$(sed -n 's/^Icon=//p' "${desktop[0]}")
    for f in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
        [ -f "$root/usr/share/icons/hicolor/$f" ] || fail "icon $f missing"
    done
    for size in 48 256; do
        file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" | grep -q "$size x $size" ||
            fail "icon of $size px has another size"
    done

    # Every relative link of the installed Markdown leads to an installed file.
    doc=$root/usr/share/doc/kx90n
    [ -f "$doc/README.md" ] || fail "usr/share/doc/kx90n/README.md missing"
    while IFS= read -r md; do
        while IFS= read -r target; do
            case $target in *://* | mailto:* | '#'*) continue ;; esac
            target=${target%%#*}
            [ -e "$(dirname "$md")/$target" ] ||
                fail "${md#"$root"} links to $target, which is not installed"
        done < <(grep -o '\](\([^)]*\))' "$md" | sed 's/^](//; s/)$//')
    done < <(find "$doc" -name '*.md')

    "$here/test-installed-layout.sh" "$root"
fi

# kx90n-bridge: a server's package.
if root=${unpacked[kx90n-bridge]:-}; [ -n "$root" ]; then
    deb=${debs[kx90n-bridge]}
    depends=$(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z]*: //' | tr ',|' '\n\n' |
        sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$' | sort -u)
    bad=$(grep -E "$gui" <<<"$depends" || true)
    [ -z "$bad" ] || fail "kx90n-bridge depends on $(echo $bad)"
    # Everything installing it pulls in, as apt resolves it here.
    # shellcheck disable=SC2086
    pulled=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $depends | grep -v '^ ' | sort -u)
    bad=$(grep -E "$gui" <<<"$pulled" || true)
    [ -z "$bad" ] || fail "installing kx90n-bridge pulls in $(echo $bad)"
    bad=$(ldd "$root/usr/bin/kx90n-bridge" | grep -E 'libQt6(Gui|Widgets|Charts|OpenGL)|libX|libxcb|libGL|libEGL|libfontconfig|libfreetype' || true)
    [ -z "$bad" ] || fail "kx90n-bridge loads $bad"

    ini=etc/kx90n/bridge.ini
    [ -f "$root/$ini" ] || fail "kx90n-bridge: /$ini missing"
    [ "$(stat -c %a "$root/$ini")" = 644 ] || fail "/$ini is not 0644: the service's own user reads it"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles 2>/dev/null | grep -qx "/$ini" ||
        fail "/$ini is no conffile"
    unit=$root/usr/lib/systemd/system/kx90n-bridge.service
    [ -f "$unit" ] || fail "kx90n-bridge: its systemd unit missing"
    grep -qx "ExecStart=/usr/bin/kx90n-bridge --config /$ini" "$unit" || fail "the unit does not run /$ini"
    if command -v systemd-analyze >/dev/null; then
        # The unit as installed, its program and configuration found where they were unpacked.
        mkdir "$work/unit"
        sed "s|/usr/bin/kx90n-bridge|$root/usr/bin/kx90n-bridge|; s|/$ini|$root/$ini|" "$unit" \
            >"$work/unit/kx90n-bridge.service"
        said=$(systemd-analyze verify --man=no "$work/unit/kx90n-bridge.service" 2>&1) ||
            fail "systemd-analyze verify: $said"
        [ -z "$said" ] || fail "systemd-analyze verify: $said"
        echo "package: kx90n-bridge: systemd-analyze verify passes"
    else
        echo "package: kx90n-bridge: no systemd-analyze here, the unit is not verified"
    fi

    # The shipped configuration, unchanged, runs. Listening on every address and dialling a broker
    # on localhost is safe in a network namespace whose only interface is the loopback.
    sim=${unpacked[kx90n-sim]:-}
    unshare=(unshare -n)
    [ "$(id -u)" -eq 0 ] || unshare=(unshare -rn)
    for who in "${runners[@]}"; do
        log=$work/bridge-$who
        mkdir -p "$log"
        chmod 777 "$log"
        "${unshare[@]}" bash -s "$root" "$ini" "${sim:+$sim/usr/bin/kx90n-sim}" "$log" "$who" "$(id -u)" \
            >"$log/run.log" 2>&1 <<'EOF' || fail "kx90n-bridge as $who with /$ini: $(cat "$log/run.log")"
set -eu
root=$1 ini=$2 sim=$3 log=$4 who=$5 uid=$6
ip link set lo up
as=()
[ "$who" = nobody ] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
printf 'listener 1883\nallow_anonymous true\npersistence false\n' >"$log/mosquitto.conf"
# Root of a user namespace cannot drop to the broker's own user, which is not mapped into it.
[ "$uid" -eq 0 ] || echo 'user root' >>"$log/mosquitto.conf"
mosquitto -c "$log/mosquitto.conf" >"$log/mosquitto.log" 2>&1 &
broker=$!
trap 'kill $broker ${sim_pid:-} ${bridge:-} 2>/dev/null || true' EXIT
for _ in $(seq 50); do mosquitto_pub -h 127.0.0.1 -t probe -m x 2>/dev/null && break; sleep 0.1; done
# The bridge's status; with a module also the module's and its first channel's readings.
topics=(-t kx90n/bridge/status -C 1)
[ -z "$sim" ] || topics=(-t kx90n/bridge/status -t 'kx90n/127.0.0.1-1/#' -C 3)
mosquitto_sub -h 127.0.0.1 -v -W 30 "${topics[@]}" >"$log/messages" &
sub=$!
sleep 0.5
"${as[@]}" "$root/usr/bin/kx90n-bridge" --config "$root/$ini" 2>"$log/bridge.log" &
bridge=$!
if [ -n "$sim" ]; then
    "${as[@]}" "$sim" --host 127.0.0.1 --port 10000 --channels 1 --sensors 3 2>"$log/sim.log" &
    sim_pid=$!
fi
wait $sub || { echo "no status or readings within 30 s:"; cat "$log/messages" "$log/bridge.log"; exit 1; }
grep -qx 'kx90n/bridge/status online' "$log/messages" || { echo "no online status"; cat "$log/messages"; exit 1; }
if [ -n "$sim" ]; then
    grep -qx 'kx90n/127.0.0.1-1/status online' "$log/messages" ||
        { echo "the module is not online:"; cat "$log/messages"; exit 1; }
    # Channel 1 of the simulated module: 25 + 2 x 1 + p / 100 degrees at positions 1 to 3, no sensor
    # at the other 37 the bridge reads by default.
    grep -q '^kx90n/127.0.0.1-1/1 {.*"readings": *\[ *27\.01, *27\.02, *27\.03, *null' "$log/messages" ||
        { echo "no readings of the module:"; cat "$log/messages"; exit 1; }
fi
kill -TERM $bridge
status=0
wait $bridge || status=$?
bridge=
[ $status -eq 0 ] || { echo "ended with status $status after SIGTERM:"; cat "$log/bridge.log"; exit 1; }
EOF
        echo "package: kx90n-bridge: runs with /$ini as $who${sim:+, polling kx90n-sim}"
    done
fi
echo "package: checks passed"
