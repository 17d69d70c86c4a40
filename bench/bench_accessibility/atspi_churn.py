#!/usr/bin/env python3
"""Whether the window keeps answering a screen reader while modules dial in and hang up in a
storm: with listeners for every object event registered on the accessibility bus (as a screen
reader has them), 20,000 connections are opened and closed at once against the window's server,
and meanwhile the window is asked for its child count every 50 ms over the bus. The longest wait
for an answer is printed on the last line as answer_ms=<longest>; the exit status is 1 when it
is longer than the limit (1000 ms unless given). The window's resident memory before the storm and
once it has settled is printed too (rss_before_kib, rss_after_kib).

Usage, from build/: dbus-run-session -- sh ../tests/app/with-accessibility-bus.sh /usr/bin/python3 \
    ../bench/bench_accessibility/atspi_churn.py tests/app/window_showcase [CONNECTIONS] [LIMIT_MS]"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TITLE = "KX90N网络型多通道温度采集模块"


def find_window(timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            for j in range(app.get_child_count() if app else 0):
                w = app.get_child_at_index(j)
                if w is not None and w.get_name() == TITLE:
                    return w
        time.sleep(0.2)
    return None


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    showcase = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 1000.0
    ready = os.path.join(tempfile.mkdtemp(), "ready")
    app = subprocess.Popen([showcase, "1", "40", "0", ready])
    try:
        port = None
        for _ in range(300):
            if os.path.exists(ready) and os.path.getsize(ready) > 0:
                port = int(open(ready).read())
                break
            time.sleep(0.1)
        window = find_window()
        if window is None or port is None:
            print("the window is not on the bus")
            return 2
        listeners = []
        for kind in ("object:", "focus:", "window:"):
            listener = Atspi.EventListener.new(lambda event: None)
            listener.register(kind)
            listeners.append(listener)
        # Let the window learn of the listeners before the storm.
        ctx = GLib.MainContext.default()
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            ctx.iteration(False)
            time.sleep(0.01)
        # Four dialling processes: the storm is over in a second or two, as from many modules,
        # and this one stays free to ask.
        dial = ("import socket,sys\n"
                "for _ in range(int(sys.argv[2])):\n"
                "    s = socket.socket()\n"
                "    try: s.connect(('127.0.0.1', int(sys.argv[1])))\n"
                "    except OSError: pass\n"
                "    s.close()\n")
        rss_before = rss_kib(app.pid)
        started = time.monotonic()
        dialers = [subprocess.Popen([sys.executable, "-c", dial, str(port), str(count // 4)]) for _ in range(4)]

        class All:
            def is_set(self):
                return all(d.poll() is not None for d in dialers)

        done = All()
        longest = 0.0
        settled = None
        while True:
            t = time.monotonic()
            window.clear_cache()
            window.get_child_count()
            waited = (time.monotonic() - t) * 1000.0
            longest = max(longest, waited)
            while ctx.pending():
                ctx.iteration(False)
            if done.is_set() and settled is None:
                settled = time.monotonic()
            if settled is not None and time.monotonic() - settled > 3.0:
                break
            if time.monotonic() - started > 200:
                break
            time.sleep(0.05)
        storm = (settled or time.monotonic()) - started
        print(f"{count} connections in {storm:.1f} s; longest answer {longest:.0f} ms", flush=True)
        rss_after = rss_kib(app.pid)
        print(f"answer_ms={longest:.0f} rss_before_kib={rss_before} rss_after_kib={rss_after}", flush=True)
        return 0 if longest <= limit else 1
    finally:
        app.terminate()
        app.wait(10)


sys.exit(main())
