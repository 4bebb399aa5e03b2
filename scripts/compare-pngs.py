#!/usr/bin/env python3
"""Compares the PNGs the offscreen tests wrote against a saved set, pixel for pixel.

Usage: compare-pngs.py BASELINE_DIR [BUILD_DIR] [NAME...]
Prints each picture that differs or is missing and exits 1 if any does. Pictures whose bytes
differ are decoded (the standard library's zlib and the PNG row filters) and their pixels compared.
A picture that shows something that changes from run to run (a temporary folder's name, the
time) has a second sample from another run of the same code in BASELINE_DIR/second: the rows
in which the two samples differ are left out of the comparison.
"""
import os
import struct
import sys
import zlib


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, header, idat = 8, None, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if interlace:
        raise ValueError(path + ": interlaced PNGs are not compared")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    raw = zlib.decompress(b"".join(idat))
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return header[:4], b"".join(rows)


def main(argv):
    base = argv[1]
    build = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")
    names = argv[3:] or sorted(n[:-4] for n in os.listdir(base) if n.endswith(".png"))
    bad = 0
    for name in names:
        a, b = os.path.join(base, name + ".png"), os.path.join(build, name + ".png")
        if not os.path.exists(b):
            print("missing:", name)
            bad = 1
            continue
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read() == fb.read():
                continue
        ha, pa = pixels(a)
        hb, pb = pixels(b)
        second = os.path.join(base, "second", name + ".png")
        if ha == hb and os.path.exists(second):
            hs, ps = pixels(second)
            stride = len(pa) // ha[1]
            keep = [y for y in range(ha[1]) if pa[y * stride:(y + 1) * stride] == ps[y * stride:(y + 1) * stride]]
            pa = b"".join(pa[y * stride:(y + 1) * stride] for y in keep)
            pb = b"".join(pb[y * stride:(y + 1) * stride] for y in keep)
        if (ha, pa) != (hb, pb):
            print("differs:", name)
            bad = 1
        else:
            print("same pixels (outside rows that change from run to run):", name)
    return bad


if __name__ == "__main__":
    sys.exit(main(sys.argv))
