#!/usr/bin/env python3
"""Fails when a .ts file is behind the code or a translation is missing or wrong.

    ts_current.py LUPDATE SOURCES.lst OPTION... -- FILE.ts...

lupdate runs over copies of the .ts files with the program's sources, keeping what it would
drop: a text of the code that no file translates comes back unfinished, a text the code no
longer has comes back vanished. Each translation must keep its source's %1…%9 and %n, and the
English one holds no Chinese.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%(?:[1-9]|n)")
CHINESE = re.compile(r"[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")


def texts(translation):
    forms = translation.findall("numerusform")
    return [f.text or "" for f in forms] if forms else [translation.text or ""]


def main():
    lupdate, sources, *rest = sys.argv[1:]
    split = rest.index("--")
    options, files = rest[:split], rest[split + 1:]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            copy = os.path.join(work, os.path.basename(path))
            shutil.copy(path, copy)
            run = subprocess.run([lupdate, *options, "@" + sources, "-ts", copy], capture_output=True, text=True)
            if run.returncode != 0:
                faults.append(f"{path}: lupdate failed:\n{run.stdout}{run.stderr}")
                continue
            english = ET.parse(copy).getroot().get("language", "").startswith("en")
            for context in ET.parse(copy).getroot().iter("context"):
                name = context.findtext("name")
                for message in context.iter("message"):
                    source = message.findtext("source")
                    translation = message.find("translation")
                    kind = translation.get("type") if translation is not None else "unfinished"
                    where = f"{os.path.basename(path)}: {name}: {source!r}"
                    if kind in ("unfinished", "vanished", "obsolete"):
                        faults.append(f"{where} is {kind}")
                        continue
                    wanted = sorted(set(PLACEHOLDER.findall(source)))
                    for text in texts(translation):
                        if sorted(set(PLACEHOLDER.findall(text))) != wanted:
                            faults.append(f"{where}: {text!r} does not keep {wanted}")
                        if english and CHINESE.search(text):
                            faults.append(f"{where}: the English {text!r} is still Chinese")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} faults; build the update_translations target, then translate what it marks")
    sys.exit(1 if faults else 0)


main()
