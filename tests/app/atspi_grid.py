#!/usr/bin/env python3
"""What a screen reader hears of the value grid, read over the accessibility bus with libatspi:
every value box's reading through its text interface, a change of reading as a text-changed
event from the box, and one picture in the connection indicator.

Usage (under with-accessibility-bus.sh): atspi_grid.py WINDOW_SHOWCASE"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

CHANNELS, SENSORS = 2, 40
TITLE = "KX90N网络型多通道温度采集模块"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def find_app(timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            for j in range(app.get_child_count()):
                w = app.get_child_at_index(j)
                if w is not None and w.get_name() == TITLE:
                    return w
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    showcase = sys.argv[1]
    ready = os.path.join(tempfile.mkdtemp(), "ready")
    app = subprocess.Popen([showcase, str(CHANNELS), str(SENSORS), "0", ready, "poll"])
    try:
        for _ in range(300):
            if os.path.exists(ready):
                break
            time.sleep(0.1)
        window = find_app()
        check(window is not None, "the main window is on the bus")
        if window is None:
            return
        groups, indicator = {}, None
        for node in walk(window):
            name = node.get_name() or ""
            if node.get_role() == Atspi.Role.TABLE_CELL and name.startswith("温度组"):
                group, position = name[3:].split(" ")
                groups.setdefault(int(group), {})[int(position)] = node
            elif name == "数据采集通讯状态指示" and node.get_child_count() > 0:
                indicator = node

        # Every box of the shown groups, each with its reading in its text.
        for g in range(1, CHANNELS + 1):
            cells = groups.get(g, {})
            check(sorted(cells) == list(range(1, SENSORS + 1)), f"group {g} has boxes 1..{SENSORS}")
            for position, cell in sorted(cells.items()):
                text = cell.get_text_iface()
                check(text is not None, f"温度组{g} {position} has a text interface")
                if text is None:
                    continue
                reading = text.get_text(0, -1)
                ok = reading in ("未接", "未识", "") or reading.replace("-", "", 1).replace(".", "", 1).isdigit()
                check(ok and reading != "0", f"温度组{g} {position} reads a reading, not {reading!r}")

        # A change of reading arrives as text-changed from a box.
        heard = []

        def on_event(event):
            name = event.source.get_name() if event.source else ""
            if name.startswith("温度组") and event.type.startswith("object:text-changed:insert"):
                heard.append((name, event.any_data))

        listener = Atspi.EventListener.new(on_event)
        listener.register("object:text-changed")
        loop = GLib.MainLoop()
        GLib.timeout_add(5000, loop.quit)
        GLib.timeout_add(100, lambda: (loop.quit() if len(heard) >= 2 * SENSORS else True))
        loop.run()
        listener.deregister("object:text-changed")
        check(len(heard) > 0, "a change of reading is heard as text-changed")
        if heard:
            print("heard", len(heard), "changes, first:", heard[0], flush=True)

        # The indicator: one picture, the one in front.
        check(indicator is not None, "the indicator is on the bus")
        if indicator is not None:
            pictures = [indicator.get_child_at_index(i).get_name() for i in range(indicator.get_child_count())]
            check(len(pictures) == 1 and pictures[0] in ("未连接", "等待应答", "已连接"),
                  f"the indicator shows one picture, not {pictures}")
    finally:
        app.terminate()
        app.wait(10)


main()
if failures:
    print(len(failures), "failed", flush=True)
    sys.exit(1)
print("all heard", flush=True)
