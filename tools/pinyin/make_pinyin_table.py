#!/usr/bin/env python3
"""Generates builtins/pinyin_table.cpp, the pronunciation table of the 6763 GB2312 hanzi.

Usage (from the repository root, or with explicit paths):

    python3 tools/pinyin/make_pinyin_table.py \
        [--unihan /usr/share/unicode/Unihan_Readings.txt.bz2] \
        [--output builtins/pinyin_table.cpp]

The source is the Unihan_Readings file of Debian's package unicode-data. The tool is
deterministic: the same Unihan file always gives the same table, so it can be re-run after
an update of that package and the difference reviewed before it is committed. The build
never runs it; the generated file is committed together with the Unicode licence notice
(builtins/pinyin_table.LICENSE).

How a character's readings are chosen:
  1. Candidates are taken in this order: the kMandarin values, then the kHanyuPinlu values
     by falling frequency (ties keep their order), then the kXHC1983 values in order.
  2. Each candidate loses its tone mark; "ü" is written "u".
  3. A candidate is split into one initial and one final of the piece tables below (the
     initial is optional; a syllable without initial must use a final that can stand
     alone). A candidate that fits no such split (m, n, ng, hm, hng, ê …) is dropped.
  4. Duplicates are dropped and at most three readings are kept, in the order found.
A character none of whose candidates fits has no reading; its row holds no code.

The numbers written into the table are the piece codes: initials 1 to 23, finals 24 to 55,
in the order of INITIALS and FINALS below, which builtins/pinyin.cpp shares.

The tool prints, on standard error, how many hanzi have no reading and which source
supplied how many readings (and how many first readings).
"""

import argparse
import bz2
import collections
import os
import sys
import unicodedata

INITIALS = ["zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h",
            "j", "q", "x", "r", "z", "c", "s", "y", "w"]
STANDALONE_FINALS = ["ang", "eng", "an", "ai", "ao", "ou", "er", "en", "ei", "a", "o", "e"]
FOLLOWING_FINALS = ["uang", "iang", "iong", "ing", "ong", "uai", "uan", "iao", "ian", "ui",
                    "iu", "ie", "ue", "in", "un", "ia", "ua", "uo", "i", "u"]
FINALS = STANDALONE_FINALS + FOLLOWING_FINALS

INITIAL_CODE = {piece: n + 1 for n, piece in enumerate(INITIALS)}
FINAL_CODE = {piece: n + 24 for n, piece in enumerate(FINALS)}
STANDALONE_CODES = {FINAL_CODE[piece] for piece in STANDALONE_FINALS}

SOURCES = ["kMandarin", "kHanyuPinlu", "kXHC1983"]
MAX_READINGS = 3

TONE_MARKS = {"\u0300", "\u0301", "\u0304", "\u030c"}
DIAERESIS = "\u0308"


def toneless(reading):
    """The reading without tone mark and with "ü" as "u"; None for letters outside a-z."""
    letters = []
    for ch in unicodedata.normalize("NFD", reading.strip().lower()):
        if ch in TONE_MARKS or ch == DIAERESIS:
            continue
        if not ("a" <= ch <= "z"):
            return None  # ê (e with circumflex) and anything unexpected
        letters.append(ch)
    return "".join(letters) or None


def syllable_code(syllable):
    """(initial code, final code) of a toneless syllable, or None when it fits no piece."""
    initial = 0
    rest = syllable
    for piece in INITIALS:  # two-letter initials come first, so "zh" wins over "z"
        if syllable.startswith(piece):
            initial = INITIAL_CODE[piece]
            rest = syllable[len(piece):]
            break
    final = FINAL_CODE.get(rest)
    if final is None:
        return None
    if initial == 0 and final not in STANDALONE_CODES:
        return None
    return (initial, final)


def candidates(fields):
    """The candidate readings of one character as (source, text) pairs, in order."""
    found = []
    for value in fields.get("kMandarin", "").split():
        found.append(("kMandarin", value))
    pinlu = []
    for n, item in enumerate(fields.get("kHanyuPinlu", "").split()):
        text, _, count = item.partition("(")
        frequency = int(count.rstrip(")")) if count else 0
        pinlu.append((-frequency, n, text))
    for _, _, text in sorted(pinlu):
        found.append(("kHanyuPinlu", text))
    for item in fields.get("kXHC1983", "").split():
        found.append(("kXHC1983", item.rpartition(":")[2]))
    return found


def read_unihan(path):
    fields = collections.defaultdict(dict)
    opener = bz2.open if path.endswith(".bz2") else open
    version = "unknown"
    with opener(path, "rt", encoding="utf-8") as source:
        for line in source:
            if line.startswith("# Unicode version:"):
                version = line.split(":", 1)[1].strip()
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in SOURCES:
                fields[int(code[2:], 16)][field] = value
    return fields, version


def gb2312_hanzi():
    """(lead, trail, character) of every cell of the hanzi area; character None when empty."""
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            try:
                character = bytes([lead, trail]).decode("gb2312")
            except UnicodeDecodeError:
                character = None
            yield lead, trail, character


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2")
    parser.add_argument("--output", default=os.path.join(root, "builtins", "pinyin_table.cpp"))
    options = parser.parse_args()

    fields, version = read_unihan(options.unihan)
    rows = []
    hanzi = 0
    without_reading = []
    readings_by_source = collections.Counter()
    first_by_source = collections.Counter()
    dropped = collections.Counter()
    for lead, trail, character in gb2312_hanzi():
        codes = []
        texts = []
        if character is not None:
            hanzi += 1
            for source, text in candidates(fields.get(ord(character), {})):
                plain = toneless(text)
                code = syllable_code(plain) if plain else None
                if code is None:
                    dropped[plain or text] += 1
                    continue
                if code in codes or len(codes) == MAX_READINGS:
                    continue
                codes.append(code)
                texts.append(plain)
                readings_by_source[source] += 1
                if len(codes) == 1:
                    first_by_source[source] += 1
            if not codes:
                without_reading.append(character)
        rows.append((lead, trail, character, codes, texts))

    with open(options.output, "w", encoding="utf-8", newline="\n") as out:
        out.write("// Generated by tools/pinyin/make_pinyin_table.py from Unihan_Readings.txt of the\n")
        out.write(f"// Unicode Character Database, version {version}; do not edit by hand, re-run the tool.\n")
        out.write("// The data is derived from (and modified from) Unicode data files: see\n")
        out.write("// builtins/pinyin_table.LICENSE for the Unicode copyright and permission notice.\n")
        out.write("//\n")
        out.write("// One row per cell of the GB2312 hanzi area (lead 0xB0 to 0xF7, trail 0xA1 to\n")
        out.write("// 0xFE), each with up to three toneless readings as {initial, final} piece codes.\n")
        out.write(f"// {hanzi} hanzi, {len(without_reading)} of them without a reading.\n")
        out.write('#include "builtins/pinyin_table.h"\n\n')
        out.write("namespace tavrel {\n\n")
        out.write("const PinyinEntry kPinyinTable[kPinyinTableSize] = {\n")
        for lead, trail, character, codes, texts in rows:
            cells = ", ".join(f"{{{i}, {f}}}" for i, f in codes)
            label = character if character is not None else "(empty cell)"
            reading = " ".join(texts)
            comment = f"// {lead:02X}{trail:02X} {label} {reading}".rstrip()
            out.write(f"    {{{{{cells}}}}},  {comment}\n")
        out.write("};\n\n")
        out.write("}  // namespace tavrel\n")

    print(f"{hanzi} hanzi written to {options.output}", file=sys.stderr)
    print(f"without reading: {len(without_reading)} {''.join(without_reading)}", file=sys.stderr)
    for source in SOURCES:
        print(f"{source}: {readings_by_source[source]} readings, "
              f"{first_by_source[source]} first readings", file=sys.stderr)
    print("dropped candidates: " + ", ".join(f"{k} {v}" for k, v in dropped.most_common()),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
