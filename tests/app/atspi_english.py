#!/usr/bin/env python3
"""The window in English, read over the accessibility bus with libatspi as a screen reader reads
it: every page of the main window, the login dialog of the real program and a message box it
shows, and the dialogs the pages open. No name, description or text holds a Chinese character;
the window has no data from files that could (no names file, no serial list), and readings and
serials are digits and hex.

Usage (under with-accessibility-bus.sh): atspi_english.py WINDOW_SHOWCASE KX90N"""

import os
import re
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CJK = re.compile("[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
failures = []
seen_texts = 0
reported = set()


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def app_of(pid, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                    return app
            except gi.repository.GLib.Error:
                pass
        time.sleep(0.2)
    return None


def windows(app):
    return [app.get_child_at_index(i) for i in range(app.get_child_count())
            if app.get_child_at_index(i) is not None]


def walk(node, depth=0):
    yield node
    if depth > 60:
        return
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return
    for i in range(count):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def texts_of(node):
    out = []
    try:
        out.append(("name", node.get_name() or ""))
        out.append(("description", node.get_description() or ""))
        text = node.get_text_iface()
        if text is not None:
            count = Atspi.Text.get_character_count(text)
            if count < 20000:
                out.append(("text", Atspi.Text.get_text(text, 0, count) or ""))
    except gi.repository.GLib.Error:
        pass
    return out


def read_all(root, where):
    """Every text under root; each one that holds Chinese is a failure."""
    global seen_texts
    nodes = 0
    for node in walk(root):
        nodes += 1
        for kind, text in texts_of(node):
            if not text:
                continue
            seen_texts += 1
            if CJK.search(text) and (kind, text) not in reported:
                reported.add((kind, text))
                role = node.get_role_name()
                check(False, f"{where}: Chinese in the {kind} of a {role}: {text[:120]!r}")
    return nodes


def find(root, role, name=None):
    for node in walk(root):
        if node.get_role() == role and (name is None or node.get_name() == name):
            return node
    return None


def show_page(tabs, pages, index):
    selection = tabs.get_selection_iface()
    if selection is not None:
        Atspi.Selection.select_child(selection, index)
    else:
        pages[index].do_action(0)


def wait_for(what, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def main_window_pages(showcase):
    ready = os.path.join(tempfile.mkdtemp(), "ready")
    env = dict(os.environ, KX_SHOWCASE_LANGUAGE="en")
    proc = subprocess.Popen([showcase, "2", "40", "0", ready], env=env)
    try:
        wait_for(lambda: os.path.exists(ready), 30)
        app = app_of(proc.pid)
        check(app is not None, "the English main window is on the bus")
        if app is None:
            return
        window = windows(app)[0]
        check(not CJK.search(window.get_name() or ""), "the window's title is English")
        tabs = find(window, Atspi.Role.PAGE_TAB_LIST)
        check(tabs is not None, "the main window has its pages")
        if tabs is None:
            return
        pages = [tabs.get_child_at_index(i) for i in range(tabs.get_child_count())]
        pages = [p for p in pages if p is not None and p.get_role() == Atspi.Role.PAGE_TAB]
        check(len(pages) >= 8, f"every page is there ({len(pages)})")
        for index, page in enumerate(pages):
            title = page.get_name() or f"page {index}"
            show_page(tabs, pages, index)
            time.sleep(0.8)
            nodes = read_all(window, f"page {index} ({title})")
            print(f"page {index} {title!r}: {nodes} nodes read", flush=True)
        # The dialogs the pages open with a button: each one read, then closed.
        for caption in ("Edit names",):
            button = find(window, Atspi.Role.PUSH_BUTTON, caption)
            if button is None:
                continue
            for index, page in enumerate(pages):
                show_page(tabs, pages, index)
                time.sleep(0.3)
                if button.get_state_set().contains(Atspi.StateType.SHOWING):
                    break
            # The site overview's row of the module, selected as a screen reader selects it.
            for node in walk(window):
                if node.get_role() == Atspi.Role.TABLE and node.get_state_set().contains(Atspi.StateType.SHOWING):
                    table = node.get_table_iface()
                    if table is not None and Atspi.Table.get_n_rows(table) > 0:
                        Atspi.Table.add_row_selection(table, 0)
            time.sleep(0.3)
            before = len(windows(app))
            button.do_action(0)
            dialog = wait_for(lambda: len(windows(app)) > before and windows(app)[-1], 5)
            check(bool(dialog), f"{caption!r} opens its dialog")
            if dialog:
                read_all(dialog, f"dialog of {caption!r}")
                print(f"dialog of {caption!r}: {dialog.get_name()!r}", flush=True)
    finally:
        proc.kill()
        proc.wait()


def login_dialog(program):
    settings = tempfile.mkdtemp()
    with open(os.path.join(settings, "setup.set"), "wb") as f:
        f.write(b'"language","en"\r\n')
    env = dict(os.environ)
    env.pop("LANGUAGE", None)
    env["LC_ALL"] = "zh_CN.UTF-8"  # the setting wins over the system's language
    proc = subprocess.Popen([program, "--settings-dir", settings], env=env)
    try:
        app = app_of(proc.pid)
        check(app is not None, "the login dialog is on the bus")
        if app is None:
            return
        dialog = windows(app)[0]
        read_all(dialog, "login dialog")
        print(f"login dialog: {dialog.get_name()!r}", flush=True)
        # A wrong password: the message box says so in English.
        password = None
        for node in walk(dialog):
            if node.get_role() == Atspi.Role.PASSWORD_TEXT:
                password = node
        ok = None
        for node in walk(dialog):
            if node.get_role() == Atspi.Role.PUSH_BUTTON and (node.get_name() or "").lower() in ("ok", "log in", "login"):
                ok = node
        check(password is not None and ok is not None, "the login dialog has its password box and its button")
        if password is None or ok is None:
            return
        Atspi.EditableText.set_text_contents(password.get_editable_text_iface(), "not the password")
        before = len(windows(app))
        ok.do_action(0)
        box = wait_for(lambda: len(windows(app)) > before and windows(app)[-1], 10)
        check(bool(box), "a wrong password shows a message")
        if box:
            read_all(box, "message box")
            print(f"message box: {[t for n in walk(box) for k, t in texts_of(n) if t]}", flush=True)
    finally:
        proc.kill()
        proc.wait()


def main():
    showcase, program = sys.argv[1], sys.argv[2]
    main_window_pages(showcase)
    login_dialog(program)
    check(seen_texts > 200, f"texts were read ({seen_texts})")
    print(f"{seen_texts} texts read, {len(failures)} failures", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
