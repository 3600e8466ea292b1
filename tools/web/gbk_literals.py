#!/usr/bin/env python3
"""Copies C++ sources with their plain string literals in code page 936.

The native build compiles the engine's literals to code page 936 with GCC's
-fexec-charset; clang, which emscripten uses, only knows UTF-8 there. This writes each
file with every non-ASCII character of a plain "..." or '...' literal as octal escapes of
its GB18030 bytes (the same bytes as code page 936 for every character that has one).
Octal escapes end after three digits, so a digit that follows cannot run into them, and
the rest of the file (comments, u"" literals) stays UTF-8, which clang reads.

usage: gbk_literals.py SOURCE_ROOT OUTPUT_ROOT RELATIVE_PATH...
A file whose converted text has not changed is left alone, so the build does not redo it.
"""
import os
import sys

PREFIXES = {"u8", "u", "U", "L"}


def is_ident(c):
    return c.isalnum() or c == "_"


def convert(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(text[i:end])
            i = end
        elif c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(text[i:end])
            i = end
        elif c in "\"'":
            # The identifier just before the quote: a prefix keeps the literal as it is; a
            # quote inside a number is a digit separator (1'000).
            j = i
            while j > 0 and (is_ident(text[j - 1]) or (text[j - 1] == "'" and c == "'")):
                j -= 1
            word = text[j:i]
            if c == "'" and word and word[0].isdigit():
                out.append(c)
                i += 1
                continue
            plain = word not in PREFIXES and not word.endswith("R")
            k = i + 1
            literal = [c]
            while k < n and text[k] != c and text[k] != "\n":
                ch = text[k]
                if ch == "\\" and k + 1 < n:
                    literal.append(text[k:k + 2])
                    k += 2
                    continue
                if plain and ord(ch) > 127:
                    literal.append("".join("\\%03o" % b for b in ch.encode("gb18030")))
                else:
                    literal.append(ch)
                k += 1
            if k < n and text[k] == c:
                literal.append(c)
                k += 1
            out.append("".join(literal))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main(argv):
    source_root, output_root = argv[1], argv[2]
    for relative in argv[3:]:
        with open(os.path.join(source_root, relative), encoding="utf-8") as f:
            converted = convert(f.read())
        target = os.path.join(output_root, relative)
        try:
            with open(target, encoding="utf-8") as f:
                if f.read() == converted:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(converted)


if __name__ == "__main__":
    main(sys.argv)
