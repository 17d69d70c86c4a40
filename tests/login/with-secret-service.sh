#!/bin/sh
# Runs a command inside the current (private) D-Bus session with an unlocked Secret Service whose
# keyring lives in KEYRING_DIR, and stops that keyring daemon afterwards, whatever the command did.
# Usage, under dbus-run-session: with-secret-service.sh KEYRING_DIR COMMAND [ARG...]
set -eu
keyring_dir=$1
shift
rm -rf "$keyring_dir"
mkdir -p "$keyring_dir"
export XDG_DATA_HOME="$keyring_dir"
printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
daemon=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk '{print $NF}')
set +e
"$@"
status=$?
kill "$daemon" 2>/dev/null
exit $status
