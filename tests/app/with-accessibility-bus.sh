#!/bin/sh
# Runs a command the way a program runs beside a screen reader: in the current (private) D-Bus
# session with the accessibility bus started, on an X server of its own the size of a small laptop screen, so that the toolkit's
# accessibility bridge is active and its events reach the command's listeners.
# Usage, under dbus-run-session: with-accessibility-bus.sh COMMAND [ARG...]
set -eu
# The accessibility bus puts its socket under XDG_RUNTIME_DIR (else a fixed place in the home
# directory, shared with every other session of the user): a directory of this run's own keeps
# runs side by side from taking each other's bus.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime
export XDG_RUNTIME_DIR
dbus-update-activation-environment XDG_RUNTIME_DIR
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
QT_QPA_PLATFORM=xcb
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON
xvfb-run -a -s "-screen 0 1366x768x24" "$@"
