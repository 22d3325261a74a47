#!/usr/bin/env python3
"""Copies a TrueType font under another family, style and full name (the Windows and Mac name records).

   rename_font.py IN.ttf OUT.ttf FAMILY STYLE

Wine matches a face asked for by its full name ("Arial Bold") only against installed fonts' full names, and a
font substitute names a family, so the test prefix gets a copy of the stand-in under the asked name.
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table(family, style):
    full = f"{family} {style}"
    names = {1: family, 2: style, 3: full, 4: full, 6: full.replace(" ", "-")}
    records, strings = [], b""
    for platform, encoding, language, codec in ((1, 0, 0, "mac_roman"), (3, 1, 0x409, "utf-16-be")):
        for name_id, text in sorted(names.items()):
            raw = text.encode(codec)
            records.append(struct.pack(">6H", platform, encoding, language, name_id, len(raw), len(strings)))
            strings += raw
    header = struct.pack(">3H", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + strings


def main(src, dst, family, style):
    font = bytearray(open(src, "rb").read())
    count = struct.unpack_from(">H", font, 4)[0]
    new = name_table(family, style)
    for i in range(count):
        at = 12 + 16 * i
        if bytes(font[at:at + 4]) == b"name":
            font += b"\0" * (-len(font) % 4)
            struct.pack_into(">III", font, at + 4, checksum(new), len(font), len(new))
            font += new
            break
    else:
        sys.exit(f"{src}: no name table")
    open(dst, "wb").write(font)


if __name__ == "__main__":
    main(*sys.argv[1:5])
