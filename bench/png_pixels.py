#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints a digest of a PNG file's pixels (its header's size and kind, then the rows
unfiltered), so that two encodings of the same picture give the same digest.

  png_pixels.py FILE.png
"""
import sys, zlib, struct, hashlib
data = open(sys.argv[1], 'rb').read()
pos, idat, ihdr = 8, b'', b''
while pos < len(data):
    n, = struct.unpack('>I', data[pos:pos + 4]); kind = data[pos + 4:pos + 8]
    body = data[pos + 8:pos + 8 + n]; pos += 12 + n
    if kind == b'IHDR': ihdr = body
    elif kind == b'IDAT': idat += body
# The pixels, whatever filters the encoder chose for its rows (8-bit RGB or RGBA, no
# interlace: what the program writes).
raw = zlib.decompress(idat)
width, height, depth, kind = struct.unpack('>IIBB', ihdr[:10])
bpp = {2: 3, 6: 4}[kind] if depth == 8 else None
stride = width * bpp
rows, prev, pos = [], bytearray(stride), 0
for y in range(height):
    f = raw[pos]; line = bytearray(raw[pos + 1:pos + 1 + stride]); pos += 1 + stride
    if f == 1:
        for i in range(bpp, stride): line[i] = (line[i] + line[i - bpp]) & 255
    elif f == 2:
        line = bytearray((a + b) & 255 for a, b in zip(line, prev))
    elif f == 3:
        for i in range(stride):
            line[i] = (line[i] + ((line[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
    elif f == 4:
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line)); prev = line
print(hashlib.sha256(ihdr[:13] + b''.join(rows)).hexdigest()[:16])
