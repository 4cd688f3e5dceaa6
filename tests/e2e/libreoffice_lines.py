# SPDX-License-Identifier: MIT
# Inserts a metafile of the program into a new LibreOffice Draw document through LibreOffice's
# UNO API and checks what LibreOffice makes of it: its PNG of the graphic against the program's
# own PNG of the same part of the page (the lines as dark), and the fonts of its PDF of the
# document (the faces the program names, set in the fonts it draws them with).
#
# usage: python3 libreoffice_lines.py PIPE PAGE.wmf [--lines PROGRAM.png OUT.png]
#            [--fonts OUT.pdf FONT]
#   PIPE     the name of the pipe soffice accepts on (--accept="pipe,name=PIPE;urp;")
#   PAGE.wmf the metafile (karvo-render's, with its placeable header)
#   --lines  LibreOffice's PNG of the graphic, written to OUT.png at the size of PROGRAM.png
#            (the program's PNG of the same part of the page), must hold its lines as dark
#   --fonts  LibreOffice's PDF of the document, written to OUT.pdf, must set its texts in the
#            font FONT alone (a family name: "IPAPMincho")
# Exit status 0: passed; 1: the lines are fainter, another font is used or the graphic is wrong
# (the reason printed); 3: LibreOffice could not be reached.
import re
import struct
import zlib

import uno
from com.sun.star.awt import Point, Size

from uno_session import connect, fail, prop, run


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def grey_rows(path):
    """The picture of the PNG file at `path` as rows of grey values, 0 black to 255 white, over
    white: 8-bit grey, RGB or palette pictures, with or without alpha, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path)
    at, idat, head, palette, alphas = 8, b"", b"", b"", b""
    while at < len(data):
        n, = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            head = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alphas = body
    width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", head)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(color)
    if depth != 8 or channels is None or interlace:
        fail("%s is a PNG of depth %d, colour type %d, interlace %d, which this test does not"
             " read" % (path, depth, color, interlace))
    stride, raw, rows = width * channels, zlib.decompress(idat), []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 255
        previous = line
        grey = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            alpha = 255
            if color == 3:
                r, g, b = palette[3 * px[0]:3 * px[0] + 3]
                alpha = alphas[px[0]] if px[0] < len(alphas) else 255
            elif color in (0, 4):
                r = g = b = px[0]
                alpha = px[1] if color == 4 else 255
            else:
                r, g, b = px[0], px[1], px[2]
                alpha = px[3] if color == 6 else 255
            value = (299 * r + 587 * g + 114 * b) // 1000
            grey.append((value * alpha + 255 * (255 - alpha)) // 255)
        rows.append(grey)
    return width, height, rows


def ink(rows):
    """How much black the picture holds: the sum of 1 - grey / 255 over its pixels (a black
    line of one pixel's width holds its length), and the pixels darker than mid-grey."""
    total = sum(255 - v for row in rows for v in row) / 255
    dark = sum(1 for row in rows for v in row if v < 128)
    return total, dark


def pdf_fonts(path):
    """The families of the fonts of the PDF file at `path`, without their subsets' tags."""
    with open(path, "rb") as f:
        data = f.read()
    return sorted({m.group(1).decode("latin-1")
                   for m in re.finditer(rb"/BaseFont\s*/(?:[A-Z]{6}\+)?([^\s/<>\[\]()]+)", data)})


def check_lines(own, out):
    """LibreOffice's PNG `out` holds the lines of the program's PNG `own` as dark."""
    _, _, own_rows = grey_rows(own)
    _, _, rows = grey_rows(out)
    if (len(rows[0]), len(rows)) != (len(own_rows[0]), len(own_rows)):
        fail("LibreOffice's PNG is %d x %d pixels, the program's %d x %d"
             % (len(rows[0]), len(rows), len(own_rows[0]), len(own_rows)))
    own_ink, own_dark = ink(own_rows)
    got_ink, got_dark = ink(rows)
    print("ink of the lines: the program's PNG %.0f (%d pixels darker than mid-grey),"
          " LibreOffice's %.0f (%d)" % (own_ink, own_dark, got_ink, got_dark))
    if own_ink < 100:
        fail("the program's PNG %s holds hardly any lines" % own)
    # The same lines drawn one pixel wide hold about the same ink, smoothed or not; a
    # 1/1440-inch pen drawn at its true width holds a small part of it, all in grey.
    if got_ink < 0.6 * own_ink or got_dark < 0.4 * own_dark:
        fail("LibreOffice draws the lines fainter than the program: ink %.0f of %.0f, %d of %d"
             " pixels darker than mid-grey" % (got_ink, own_ink, got_dark, own_dark))
    if got_ink > 2.5 * own_ink:
        fail("LibreOffice draws the lines far heavier than the program: ink %.0f of %.0f"
             % (got_ink, own_ink))


def main(argv):
    pipe, wmf = argv[1], argv[2]
    lines = fonts = None
    rest = argv[3:]
    while rest:
        if rest[0] == "--lines" and len(rest) >= 3:
            lines, rest = (rest[1], rest[2]), rest[3:]
        elif rest[0] == "--fonts" and len(rest) >= 3:
            fonts, rest = (rest[1], rest[2]), rest[3:]
        else:
            fail("unknown option %s" % rest[0])

    context = connect(pipe)
    smgr = context.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    graphics = smgr.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", context)
    doc = desktop.loadComponentFromURL("private:factory/sdraw", "_blank", 0,
                                       (prop("Hidden", True),))
    try:
        graphic = graphics.queryGraphic((prop("URL", uno.systemPathToFileUrl(wmf)),))
        if graphic is None:
            fail("LibreOffice does not read %s" % wmf)
        # A graphic that keeps the metafile: LibreOffice 7.4 tells PIXEL (1) for a WMF it has not
        # drawn yet, VECTOR (2) afterwards; its MimeType is the file's.
        if graphic.MimeType not in ("image/x-wmf", "image/wmf"):
            fail("LibreOffice reads %s as %s (graphic type %d), not as a WMF"
                 % (wmf, graphic.MimeType, graphic.GraphicType))
        size = graphic.Size100thMM
        page = doc.DrawPages.getByIndex(0)
        # The page is the picture, with no margins, so that the PDF holds the picture alone.
        page.BorderLeft = page.BorderRight = page.BorderTop = page.BorderBottom = 0
        page.Width, page.Height = size.Width, size.Height
        shape = doc.createInstance("com.sun.star.drawing.GraphicObjectShape")
        page.add(shape)
        shape.Graphic = graphic
        shape.Position = Point(0, 0)
        shape.Size = Size(size.Width, size.Height)
        if lines:
            width, height, _ = grey_rows(lines[0])
            exporter = smgr.createInstanceWithContext(
                "com.sun.star.drawing.GraphicExportFilter", context)
            exporter.setSourceDocument(shape)
            exporter.filter((prop("URL", uno.systemPathToFileUrl(lines[1])),
                             prop("MediaType", "image/png"),
                             prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue", (
                                 prop("PixelWidth", width), prop("PixelHeight", height))))))
        if fonts:
            doc.storeToURL(uno.systemPathToFileUrl(fonts[0]),
                           (prop("FilterName", "draw_pdf_Export"),))
    finally:
        doc.close(False)

    if lines:
        check_lines(*lines)
    if fonts:
        used = pdf_fonts(fonts[0])
        print("the fonts of LibreOffice's PDF: %s" % ", ".join(used))
        if used != [fonts[1]]:
            fail("LibreOffice sets the texts in %s, not in %s alone"
                 % (", ".join(used) or "no font", fonts[1]))


if __name__ == "__main__":
    run(main)
