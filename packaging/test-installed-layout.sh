#!/usr/bin/env bash
# Where an installed tool writes. Runs the unpacked kx90n from ROOT/usr/bin, which nobody may write,
# with a new HOME, twice:
#   1. offscreen for 2 s with XDG_CONFIG_HOME set: it must stay up, and the login dialog's files
#      land in $XDG_CONFIG_HOME/kx90n;
#   2. on a virtual X display with XDG_CONFIG_HOME unset, logging in as admin with the initial
#      password: the main window's files (settings, history) land in ~/.config/kx90n beside the
#      login dialog's.
# Each time the program's tree, the working directory and the runtime directory stay as they were,
# and HOME holds the listed files and nothing else. As root the program runs as nobody, for whom
# the permissions hold, and then a third time as root, who may write the program's directory and
# must not.
# Usage: packaging/test-installed-layout.sh ROOT   (ROOT: a package unpacked with dpkg-deb -x)
set -euo pipefail
root=$(realpath "$1")
program=$root/usr/bin/kx90n
[ -x "$program" ] || { echo "layout: $program missing" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    chmod -R u+w "$root" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "layout: FAILED: $*" >&2
    [ -f "$work/program.log" ] && sed 's/^/layout: kx90n: /' "$work/program.log" >&2
    exit 1
}

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    user=nobody
else
    user=$(id -un)
fi
chmod 755 "$work"
chmod -R a-w "$root/usr"
tree() { find "$1" -mindepth 1 -printf '%P %y %s %m\n' | LC_ALL=C sort; }
tree "$root" >"$work/root.before"

# run NAME ENV...: the program in a new HOME, working directory and runtime directory; the program
# keeps running in the background, its pid in $app.
run() {
    local name=$1
    shift
    home=$work/$name/home
    mkdir -p "$home" "$work/$name/cwd" "$work/$name/run"
    chmod 700 "$work/$name/run"
    [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$work/$name"
    touch "$work/$name/stamp"
    (cd "$work/$name/cwd" &&
        exec env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
            XDG_RUNTIME_DIR="$work/$name/run" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$@" \
            "${as_user[@]}" "$program" >"$work/program.log" 2>&1) &
    app=$!
    pids+=("$app")
}

# check NAME FILE...: after the run, HOME holds exactly these paths and nothing else was written.
check() {
    local name=$1
    shift
    kill -0 "$app" 2>/dev/null || fail "$name: kx90n ended early"
    kill "$app"
    wait "$app" 2>/dev/null || true
    printf '%s\n' "$@" | LC_ALL=C sort >"$work/expected"
    (cd "$work/$name/home" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) >"$work/got"
    diff -u "$work/expected" "$work/got" >&2 || fail "$name: HOME holds other files than expected"
    local stray
    stray=$(find "$work/$name/cwd" "$work/$name/run" -mindepth 1)
    [ -z "$stray" ] || fail "$name: written in the working or the runtime directory: $stray"
    tree "$root" | diff -u "$work/root.before" - >&2 || fail "$name: the program's tree changed"
    if [ ${#as_user[@]} -gt 0 ]; then
        local elsewhere
        elsewhere=$(find /tmp /var/tmp /dev/shm -xdev -user nobody -newer "$work/$name/stamp" \
            -not -path "$work/*" 2>/dev/null || true)
        [ -z "$elsewhere" ] || fail "$name: written elsewhere: $elsewhere"
    fi
    echo "layout: $name: every file in its place"
}

run offscreen XDG_CONFIG_HOME="$work/offscreen/home/settings" QT_QPA_PLATFORM=offscreen
sleep 2
check offscreen settings settings/kx90n settings/kx90n/login.set settings/kx90n/startlogin.set \
    settings/kx90n/txt

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
run login DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb
window=$(timeout 20 xdotool search --sync --onlyvisible --classname kx90n | head -1) ||
    fail "login: no window"
timeout 10 xdotool windowfocus --sync "$window" || fail "login: the dialog takes no focus"
xdotool type --delay 10 admin
xdotool key Tab
xdotool type --delay 10 tolvu
xdotool key Return
settings=$work/login/home/.config/kx90n
# The history database is open while the window is (its WAL and shared-memory files beside it);
# the alarm rules are written by the window's thread while the history's writer opens the file,
# so each file the check expects is waited for.
for _ in $(seq 200); do
    [ -f "$settings/comm.set" ] && [ -f "$settings/ModSet.set" ] && [ -f "$settings/history.sqlite-wal" ] &&
        [ -f "$settings/alarms.ini" ] && break
    sleep 0.1
done
check login .config .config/kx90n .config/kx90n/login.set .config/kx90n/startlogin.set \
    .config/kx90n/txt .config/kx90n/comm.set .config/kx90n/ModSet.set .config/kx90n/history.sqlite \
    .config/kx90n/history.sqlite-shm .config/kx90n/history.sqlite-wal .config/kx90n/alarms.ini

if [ ${#as_user[@]} -gt 0 ]; then
    as_user=()
    user=root
    run root QT_QPA_PLATFORM=offscreen
    sleep 2
    check root .config .config/kx90n .config/kx90n/login.set .config/kx90n/startlogin.set .config/kx90n/txt
fi
