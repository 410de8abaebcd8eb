#!/usr/bin/env python3
"""Builds resources/MessageTable.txt from quoted.tsv.

quoted.tsv (UTF-8): line number, text, origin ("quoted": the text is given for that number;
"derived": the text is given by reference, e.g. "the same text as line 7"). Every number not in
the table becomes a placeholder line holding only its own number. The output is code page 949
with CR-LF line ends; the loader numbers the non-empty lines that do not start with ';', so every
line written here must be non-empty and must not start with ';'. A two-character "\\n" inside a
text stays as written: the loader turns it into CR-LF.

Usage: make_table.py [--check]   (--check: fail when the committed table differs)
"""
import os
import sys

LINE_COUNT = 1457
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TSV = os.path.join(HERE, "quoted.tsv")
OUT = os.path.join(ROOT, "resources", "MessageTable.txt")


def load_quotes():
    quotes = {}
    with open(TSV, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            raw = raw.rstrip("\n")
            if not raw:
                continue
            parts = raw.split("\t")
            if len(parts) != 3 or parts[2] not in ("quoted", "derived"):
                sys.exit(f"quoted.tsv:{no}: expected number, text, origin")
            n, text = int(parts[0]), parts[1]
            if not 0 <= n < LINE_COUNT:
                sys.exit(f"quoted.tsv:{no}: line {n} outside 0-{LINE_COUNT - 1}")
            if n in quotes:
                sys.exit(f"quoted.tsv:{no}: line {n} listed twice")
            if not text or text.startswith(";") or "\r" in text:
                sys.exit(f"quoted.tsv:{no}: line {n} would not keep its number")
            quotes[n] = text
    return quotes


def build():
    quotes = load_quotes()
    lines = [quotes.get(n, str(n)) for n in range(LINE_COUNT)]
    return b"".join(l.encode("cp949") + b"\r\n" for l in lines)


def main():
    data = build()
    if "--check" in sys.argv:
        with open(OUT, "rb") as f:
            if f.read() != data:
                sys.exit("resources/MessageTable.txt is out of date: run tools/messagetable/make_table.py")
        return
    with open(OUT, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
