#!/usr/bin/env python3
"""Writes the translations of the layers without Qt as a C++ table, from the .ts files.

    table.py OUT.h TRADITIONAL.ts ENGLISH.ts CONTEXT...

Each entry is a text of one of the contexts, as its Simplified source, with its Traditional and
English translations; an entry not yet translated keeps its source, so the build never waits for
a translator (tests/texts fails on it instead). Sorted by the source's bytes, which is the order
std::string_view compares in, for a binary search.
"""
import sys
import xml.etree.ElementTree as ET


def translations(path, contexts):
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        if context.findtext("name") not in contexts:
            continue
        for message in context.iter("message"):
            if message.get("numerus") == "yes":
                sys.exit(f"{path}: a text of the layers without Qt has no plural forms: {message.findtext('source')}")
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            if kind in ("vanished", "obsolete"):
                continue
            source = message.findtext("source")
            text = translation.text if translation is not None and translation.text and kind != "unfinished" else source
            if found.get(source, text) != text:
                sys.exit(f"{path}: {source!r} has two translations in the contexts {contexts}")
            found[source] = text
    return found


def literal(text):
    out = '"'
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\':
            out += "\\" + char
        elif 32 <= byte < 127:
            out += char
        else:
            # Octal, so that a following hex digit is never read into the escape.
            out += f"\\{byte:03o}"
    return out + '"'


def main():
    out, traditional_ts, english_ts, *contexts = sys.argv[1:]
    traditional = translations(traditional_ts, contexts)
    english = translations(english_ts, contexts)
    sources = sorted(set(traditional) | set(english), key=lambda s: s.encode("utf-8"))
    lines = [
        "#pragma once",
        "// Written by translations/table.py at build time; edit translations/*.ts instead.",
        "#include <array>",
        "#include <string_view>",
        "namespace quindle::translations {",
        "struct Entry { std::string_view source, traditional, english; };",
        f"inline constexpr std::array<Entry, {len(sources)}> table{{{{",
    ]
    for source in sources:
        t = traditional.get(source, source)
        e = english.get(source, source)
        lines.append(f"    {{{literal(source)}, {literal(t)}, {literal(e)}}},")
    lines += ["}};", "} // namespace quindle::translations", ""]
    text = "\n".join(lines)
    try:
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


main()
