#!/usr/bin/env python3
"""Work on a Qt Linguist .ts file without Linguist.

  ts-tool.py dump  FILE.ts [--unfinished]  > table.tsv   context, source, comment, translation
  ts-tool.py apply FILE.ts table.tsv                      writes the table's translations in
  ts-tool.py check FILE.ts                                fails on unfinished, vanished or obsolete
                                                          entries and on CJK in a translation

In the table a tab, a line end and a backslash in a text are written \\t, \\n and \\\\.
"""
import re
import sys
import xml.etree.ElementTree as ET

CJK = re.compile('[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]')


def esc(s):
    return (s or '').replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def unesc(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == '\\' and i + 1 < len(s):
            n = s[i + 1]
            out.append({'t': '\t', 'n': '\n', '\\': '\\'}.get(n, '\\' + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def messages(tree):
    for ctx in tree.getroot().iter('context'):
        name = ctx.findtext('name') or ''
        for msg in ctx.iter('message'):
            yield name, msg


def write(tree, path):
    ET.indent(tree, space='    ')
    body = ET.tostring(tree.getroot(), encoding='unicode')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + '\n')


def main(argv):
    if len(argv) < 3 or argv[1] not in ('dump', 'apply', 'check'):
        sys.exit(__doc__)
    cmd, path = argv[1], argv[2]
    tree = ET.parse(path)
    if cmd == 'dump':
        only_open = '--unfinished' in argv
        for name, msg in messages(tree):
            tr = msg.find('translation')
            if only_open and tr is not None and tr.get('type') is None:
                continue
            print('\t'.join(esc(x) for x in (name, msg.findtext('source'), msg.findtext('comment'),
                                              tr.text if tr is not None else '')))
        return 0
    if cmd == 'apply':
        table = {}
        with open(argv[3], encoding='utf-8') as f:
            for n, line in enumerate(f, 1):
                line = line.rstrip('\n')
                if not line.strip():
                    continue
                parts = line.split('\t')
                if len(parts) != 4:
                    sys.exit(f'{argv[3]}:{n}: expected 4 tab-separated fields, found {len(parts)}')
                ctx, src, com, text = (unesc(p) for p in parts)
                table[(ctx, src, com)] = text
        used = set()
        for name, msg in messages(tree):
            key = (name, msg.findtext('source') or '', msg.findtext('comment') or '')
            if key in table and table[key]:
                tr = msg.find('translation')
                if tr is None:
                    tr = ET.SubElement(msg, 'translation')
                tr.text = table[key]
                tr.attrib.pop('type', None)
                used.add(key)
        for key in table:
            if key not in used and table[key]:
                print('not in the file:', '\t'.join(esc(k) for k in key), file=sys.stderr)
        write(tree, path)
        return 0
    bad = 0
    for name, msg in messages(tree):
        tr = msg.find('translation')
        kind = tr.get('type') if tr is not None else 'unfinished'
        src = msg.findtext('source')
        if kind in ('unfinished', 'vanished', 'obsolete'):
            print(f'{kind}: {name}: {src}')
            bad += 1
        elif not (tr.text or '').strip():
            print(f'empty: {name}: {src}')
            bad += 1
        elif CJK.search(tr.text):
            print(f'CJK in translation: {name}: {src} -> {tr.text}')
            bad += 1
    print(f'{bad} entries to fix')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
