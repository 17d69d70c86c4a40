#!/usr/bin/env python3
"""The English catalogue against the sources.

1. lupdate, run over the sources into a copy of translations/kx90n_en.ts, finds no text that is
   unfinished (new, or changed in the sources) and none that is vanished or obsolete (gone from
   the sources); no translation is empty or holds Chinese.
2. Every string literal of the sources that holds Chinese is (part of) a source text of the
   catalogue, or carries a comment with the word "untranslated" on its line or the line above:
   a text that reaches the operator without going through the translation is found here.

Usage: check_translations.py SOURCE_ROOT LUPDATE"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CJK = re.compile('[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]')
SOURCE_DIRS = ("src", "bridge")
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def catalogue(path):
    entries = []
    for ctx in ET.parse(path).getroot().iter("context"):
        name = ctx.findtext("name") or ""
        for msg in ctx.iter("message"):
            tr = msg.find("translation")
            entries.append((name, msg.findtext("source") or "", tr))
    return entries


def check_catalogue(root, lupdate):
    ts = os.path.join(root, "translations", "kx90n_en.ts")
    work = tempfile.mkdtemp()
    try:
        copy = os.path.join(work, "kx90n_en.ts")
        shutil.copy(ts, copy)
        subprocess.run([lupdate, "-silent", "-locations", "relative", "-source-language", "zh_CN",
                        "-target-language", "en", "-extensions", "cpp,h",
                        "-I", os.path.join(root, "src"), "-I", root,
                        *[os.path.join(root, d) for d in SOURCE_DIRS], "-ts", copy],
                       check=True, cwd=root)
        entries = catalogue(copy)
    finally:
        shutil.rmtree(work)
    if not entries:
        fail("the catalogue has no texts")
    for ctx, src, tr in entries:
        kind = tr.get("type") if tr is not None else "unfinished"
        text = (tr.text or "") if tr is not None else ""
        if kind in ("unfinished", "vanished", "obsolete"):
            fail(f"{kind} in translations/kx90n_en.ts: {ctx}: {src!r}")
        elif not text.strip():
            fail(f"empty translation: {ctx}: {src!r}")
        elif CJK.search(text):
            fail(f"Chinese in the English translation: {ctx}: {src!r} -> {text!r}")
    return [src for _, src, _ in entries]


def literals(text):
    """(line, literal text, comment text of that line and the line before) for every string
    literal of a C++ file; comments are skipped, escapes are read."""
    out, comments = [], {}
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            comments[line] = comments.get(line, "") + text[i:end]
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            body = text[i:end]
            comments[line] = comments.get(line, "") + body
            line += body.count("\n")
            i = end
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            if i > 0 and text[i - 1] == "R":
                m = re.match(r'"([^(]*)\(', text[i:])
                close = ")" + m.group(1) + '"'
                end = text.find(close, i)
                out.append((line, text[i + len(m.group(0)):end]))
                line += text[i:end].count("\n")
                i = end + len(close)
                continue
            j, buf = i + 1, []
            while j < n and text[j] != '"':
                if text[j] == "\\":
                    e = text[j + 1]
                    buf.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r"}.get(e, "\\" + e))
                    j += 2
                else:
                    buf.append(text[j])
                    j += 1
            out.append((line, "".join(buf)))
            i = j + 1
        else:
            i += 1
    return [(ln, lit, comments.get(ln, "") + comments.get(ln - 1, "")) for ln, lit in out]


def check_sources(root, sources):
    joined = "\n\x00".join(sources)
    for d in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(root, d)):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, f)
                with open(path, encoding="utf-8") as fh:
                    text = fh.read()
                for ln, lit, comment in literals(text):
                    if not CJK.search(lit) or "untranslated" in comment:
                        continue
                    if lit not in joined:
                        fail(f"{os.path.relpath(path, root)}:{ln}: Chinese text outside the translation: {lit!r}")


def main():
    root, lupdate = sys.argv[1], sys.argv[2]
    sources = check_catalogue(root, lupdate)
    check_sources(root, sources)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
