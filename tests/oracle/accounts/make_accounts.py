#!/usr/bin/env python3
"""Writes an accounts file with Python's own CSV writer, an independent %-codec and the
RCx model beside this folder, and prints it as a C++ byte literal together with the values
it holds, for linehub/accounts_test.cpp. Run it and paste the printed lines."""

import csv
import io
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "rcx"))
import rcx_reference  # noqa: E402

KEY = b"52qk7701m"
KINDS = ("F T T T E F T T T E F T C C Q Q I F T F F F T T T T T E T F F T T T").split()

ROWS = [
    [True, "0", 'Büro "Nord", 1', "Zeile1\r\nZeile2", "geheim", False, "", "100%", "a;b",
     'pa"ss,wort', True, "klingel 50%.wav", "clRed", "$00123456",
     '<FONT color="#FF0000">[NAME]</FONT>', '<B>"[CALLFROM]"</B>\r\n<BR>', -42, True,
     "ISDN TAPI 1", True, False, True, "x22", "x23", "x24", "x25", "x26", "€uro", "", True,
     False, "ä", "", "last"],
    [False, "", "", "", "", False, "", "", "", "", False, "", "clNone", "clBtnFace",
     "klein", "groß", 0, False, "Fritz! 987", False, False, False, "", "", "", "", "", "",
     "", False, False, "", "", ""],
]


def pct(data: bytes, quotes: bool) -> bytes:
    table = {0: b"%0", 13: b"%c", 10: b"%n", 37: b"%%"}
    if quotes:
        table[34] = b"%|"
    return b"".join(table.get(b, bytes([b])) for b in data)


def field(kind: str, value) -> bytes:
    if kind == "F":
        return b"1" if value else b"0"
    if kind == "I":
        return str(value).encode()
    if kind == "C":
        return value.encode()
    data = value.encode("cp1252")
    if kind == "E":
        data = rcx_reference.crypt(rcx_reference.schedule(KEY), data, True)
    return pct(data, kind == "Q")


def main():
    out = io.StringIO()
    writer = csv.writer(out, delimiter=",", quotechar='"', quoting=csv.QUOTE_ALL,
                        doublequote=True, lineterminator="\r\n")
    for row in ROWS:
        writer.writerow([field(k, v).decode("latin-1") for k, v in zip(KINDS, row)])
    data = out.getvalue().encode("latin-1")
    print("const QByteArray kAccountsFile = QByteArray(")
    for start in range(0, len(data), 40):
        chunk = data[start:start + 40]
        print('    "' + "".join(f"\\x{b:02x}" for b in chunk) + '"')
    print(f"    , {len(data)});")


if __name__ == "__main__":
    main()
