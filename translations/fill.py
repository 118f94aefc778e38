#!/usr/bin/env python3
"""Fills the unfinished entries of a .ts file; a translator's tool, the build never runs it.

    fill.py FILE.ts --same              every unfinished text translated as itself (zh_CN, the
                                        source language)
    fill.py FILE.ts --opencc            a first Traditional Chinese draft through OpenCC's s2twp
                                        (Taiwan's words too), to be read through afterwards
    fill.py FILE.ts --from TEXTS.json   {"source": "translation"} or, for a text with %n,
                                        {"source": ["one", "other"]}
    fill.py FILE.ts --from-ts OTHER.ts  the finished translations of another copy of the file
                                        (a merge: take one side, update, fill from the other)

Only entries marked unfinished change, and only when a translation is found for them; a
filled entry loses the unfinished mark. The file keeps lupdate's layout.
"""
import html
import json
import re
import subprocess
import sys

MESSAGE = re.compile(r'(<message( numerus="yes")?>\s*<source>([^<]*)</source>\s*(?:<comment>[^<]*</comment>\s*)?)'
                     r'<translation type="unfinished">(.*?)</translation>', re.S)


def opencc(texts):
    if not texts:
        return {}
    out = subprocess.run(["opencc", "-c", "s2twp.json"], input="\n\x01\n".join(texts), capture_output=True,
                         text=True, check=True).stdout
    return dict(zip(texts, out.split("\n\x01\n")))


def finished(path):
    import xml.etree.ElementTree as ET
    table = {}
    for message in ET.parse(path).getroot().iter("message"):
        translation = message.find("translation")
        if translation is None or translation.get("type"):
            continue
        forms = [f.text or "" for f in translation.findall("numerusform")]
        table[message.findtext("source")] = forms if message.get("numerus") == "yes" else (translation.text or "")
    return table


def main():
    path, mode, *rest = sys.argv[1:]
    text = open(path, encoding="utf-8").read()
    sources = [html.unescape(m.group(3)) for m in MESSAGE.finditer(text)]
    if mode == "--same":
        table = {s: s for s in sources}
    elif mode == "--opencc":
        table = opencc(sources)
    elif mode == "--from-ts":
        table = finished(rest[0])
    else:
        table = json.load(open(rest[0], encoding="utf-8"))

    def fill(m):
        source = html.unescape(m.group(3))
        if source not in table:
            return m.group(0)
        found = table[source]
        if m.group(2):
            forms = found if isinstance(found, list) else [found]
            count = len(re.findall("<numerusform>", m.group(4))) or 1
            forms = (forms + forms[-1:] * count)[:count]
            inner = "".join(f"\n            <numerusform>{html.escape(f, quote=False)}</numerusform>" for f in forms)
            return f"{m.group(1)}<translation>{inner}\n        </translation>"
        if isinstance(found, list):
            found = found[-1]
        return f"{m.group(1)}<translation>{html.escape(found, quote=False)}</translation>"

    open(path, "w", encoding="utf-8").write(MESSAGE.sub(fill, text))


main()
