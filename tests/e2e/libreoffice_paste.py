# SPDX-License-Identifier: MIT
# Pastes the clipboard into a new LibreOffice Draw, Impress or Writer document through
# LibreOffice's UNO API (a plain paste, as Ctrl+V), and checks what arrived: one graphic of the
# expected kind, proportions and size, and the texts that LibreOffice's own SVG export of a Draw
# document holds.
#
# usage: python3 libreoffice_paste.py PIPE OUT.svg KIND WIDTH HEIGHT [--text T]... [--no-text T]...
#            [--flavor F] [--stale F]... [--selection-timeout S] [--app A] [--size]
#   PIPE    the name of the pipe soffice accepts on (--accept="pipe,name=PIPE;urp;")
#   OUT.svg where LibreOffice's SVG export of the document is written
#   KIND    vector or bitmap: what the pasted graphic must be
#   WIDTH HEIGHT  the picture's size in twips: the shape must have its proportions
#   --app A       draw (the default), impress or writer: the document pasted into
#   --size        the graphic's own size must be WIDTH x HEIGHT twips (within 1 %): Impress and
#                 Writer shrink a big picture to fit the slide or the text area, so the shape's
#                 size need not be the picture's
#   --text T      a text the exported SVG must hold (as Unicode characters; Draw only)
#   --no-text T   a text it must not hold
#   --flavor F    a type the clipboard must offer LibreOffice before the paste (waited for)
#   --stale F     a type the copy before offered and this one does not: LibreOffice must not see
#                 it before the paste (waited for)
#   --selection-timeout S  the seconds LibreOffice's profile gives each answer of the clipboard
#                 (VCL SelectionTimeout): it must have taken that setting
# Exit status 0 passed, 1 failed (the reason printed), 3 LibreOffice could not be reached.
import time

import uno

from uno_session import connect, fail, prop, run


def selection_timeout(context):
    """LibreOffice's SelectionTimeout: how long it waits for each answer of a clipboard's owner;
    None where its configuration API does not show it (LibreOffice 25.2 finds no VCL settings
    there, though it reads them from the profile)."""
    provider = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", context)
    try:
        settings = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess",
            (prop("nodepath", "/org.openoffice.VCL/Settings/Transfer"),))
    except uno.getClass("com.sun.star.uno.RuntimeException"):
        return None
    return settings.getByName("SelectionTimeout")


def offered(clipboard):
    """The types LibreOffice sees on the clipboard."""
    contents = clipboard.getContents()
    return [f.MimeType for f in contents.getTransferDataFlavors()] if contents else []


def wait_offered(clipboard, flavor, stale, seconds=60):
    """Waits until LibreOffice sees `flavor` and none of `stale` on the clipboard; returns the
    types it sees."""
    # LibreOffice pastes by the types it read last, which it keeps a second or two whoever owns
    # the clipboard by then. Pasted by the types of the copy before, the metafile gives its PNG,
    # and the bitmap is asked for a WMF first, which Qt "answers" with no data: LibreOffice waits
    # its whole SelectionTimeout for it.
    end = time.monotonic() + seconds
    while True:
        types = offered(clipboard)
        if (flavor is None or flavor in types) and not any(t in types for t in stale):
            return types
        if time.monotonic() > end:
            fail("LibreOffice does not see the copy's types on the clipboard after %d s (%s, not %s);"
                 " it sees %s" % (seconds, flavor, ", ".join(stale), types))
        time.sleep(0.2)


FACTORIES = {"draw": "private:factory/sdraw", "impress": "private:factory/simpress",
             "writer": "private:factory/swriter"}
# A graphic on a Draw or Impress page, and one in a Writer text.
GRAPHICS = ("com.sun.star.drawing.GraphicObjectShape", "com.sun.star.text.TextGraphicObject")
# The types of a pasted graphic that keeps the metafile or the SVG of the copy.
METAFILE_TYPES = {"image/x-wmf", "image/wmf", "image/x-emf", "image/svg+xml"}


def kind_of(shape):
    """What `shape` is: its shape type, or the Writer object's service."""
    for service in GRAPHICS + ("com.sun.star.text.TextEmbeddedObject",
                               "com.sun.star.text.TextFrame"):
        if shape.supportsService(service):
            return service
    return getattr(shape, "ShapeType", shape.ImplementationName)


def pasted(doc, app):
    """The shapes the paste made: those of the first page of Draw or Impress but the
    presentation's empty placeholders, the graphics, objects and frames of Writer's text."""
    if app == "writer":
        found = []
        for objects in (doc.GraphicObjects, doc.EmbeddedObjects, doc.TextFrames):
            found += [objects.getByIndex(i) for i in range(objects.Count)]
        return found
    page = doc.DrawPages.getByIndex(0)
    shapes = [page.getByIndex(i) for i in range(page.Count)]
    # A new slide holds a title and a text placeholder, which show only while they are empty.
    return [s for s in shapes if not (s.supportsService("com.sun.star.presentation.Shape")
                                      and getattr(s, "IsEmptyPresentationObject", False))]


def main(argv):
    pipe, out, kind = argv[1], argv[2], argv[3]
    width, height = float(argv[4]), float(argv[5])
    texts, absent, flavor, stale, seconds, app, sized = [], [], None, [], None, "draw", False
    rest = argv[6:]
    while rest:
        if rest[0] == "--size":
            sized, rest = True, rest[1:]
            continue
        flag, value, rest = rest[0], rest[1], rest[2:]
        if flag == "--app":
            if value not in FACTORIES:
                fail("unknown application %s" % value)
            app = value
        elif flag == "--text":
            texts.append(value)
        elif flag == "--no-text":
            absent.append(value)
        elif flag == "--flavor":
            flavor = value
        elif flag == "--stale":
            stale.append(value)
        elif flag == "--selection-timeout":
            seconds = value
        else:
            fail("unknown option %s" % flag)

    context = connect(pipe)
    smgr = context.ServiceManager
    # LibreOffice drops a type whose answer takes longer than its SelectionTimeout and pastes the
    # next type it can read, the PNG behind a metafile: the test's profile sets a long one.
    shown = selection_timeout(context) if seconds is not None else None
    if shown is None and seconds is not None:
        print("LibreOffice does not show its SelectionTimeout; the profile sets %s s" % seconds)
    elif shown is not None and shown != seconds:
        fail("LibreOffice's SelectionTimeout is %s s, not the %s s of the test's profile"
             % (shown, seconds))
    clipboard = smgr.createInstanceWithContext(
        "com.sun.star.datatransfer.clipboard.SystemClipboard", context)
    types = wait_offered(clipboard, flavor, stale)
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)
    doc = desktop.loadComponentFromURL(FACTORIES[app], "_blank", 0, (prop("Hidden", False),))
    try:
        frame = doc.CurrentController.Frame
        # LibreOffice gives up reading the clipboard after its SelectionTimeout; should the
        # program answer later still, an empty paste is tried again. A type that LibreOffice
        # cannot read pastes nothing every time.
        for attempt in range(3):
            dispatcher.executeDispatch(frame, ".uno:Paste", "", 0, ())
            for _ in range(25):
                if pasted(doc, app):
                    break
                time.sleep(0.2)
            if pasted(doc, app):
                break
            print("the paste made nothing (attempt %d)" % (attempt + 1))
        shapes = pasted(doc, app)
        if len(shapes) != 1:
            fail("the paste into %s made %d shapes (%s), not one graphic"
                 % (app, len(shapes), ", ".join(kind_of(s) for s in shapes)))
        shape = shapes[0]
        if kind_of(shape) not in GRAPHICS:
            fail("the paste into %s made a %s, not a graphic" % (app, kind_of(shape)))
        graphic = shape.Graphic
        # com.sun.star.graphic.GraphicType: PIXEL 1, VECTOR 2. LibreOffice 25.2's Writer keeps
        # a pasted WMF as the metafile it is (its MimeType says so) but tells PIXEL for it: the
        # flavour the paste took is what says whether the page came as a vector.
        got = {1: "bitmap", 2: "vector"}.get(graphic.GraphicType, str(graphic.GraphicType))
        if got == "bitmap" and graphic.MimeType in METAFILE_TYPES:
            got = "vector"
        if got != kind:
            fail("the graphic pasted into %s is a %s (%s), not a %s; LibreOffice saw the clipboard"
                 " offer %s" % (app, got, graphic.MimeType, kind, types))
        if sized:
            own = graphic.Size100thMM
            want = (width * 2540 / 1440, height * 2540 / 1440)
            if abs(own.Width / want[0] - 1) > 0.01 or abs(own.Height / want[1] - 1) > 0.01:
                fail("the graphic pasted into %s is %d x %d hundredths of a millimetre, the"
                     " picture %.0f x %.0f" % (app, own.Width, own.Height, want[0], want[1]))
        size = shape.Size
        if size.Width <= 0 or size.Height <= 0:
            fail("the graphic has no size: %d x %d" % (size.Width, size.Height))
        ratio, want = size.Width / size.Height, width / height
        if abs(ratio / want - 1) > 0.01:
            fail("the graphic is %d x %d (1/100 mm), proportions %.4f, the picture's are %.4f"
                 % (size.Width, size.Height, ratio, want))
        print("pasted into %s a %s graphic (%s) of %d x %d hundredths of a millimetre, its own"
              " size %d x %d" % (app, got, graphic.MimeType, size.Width, size.Height,
                                 graphic.Size100thMM.Width, graphic.Size100thMM.Height))
        if app != "draw":
            return

        doc.storeToURL(uno.systemPathToFileUrl(out), (prop("FilterName", "draw_svg_Export"),))
        with open(out, encoding="utf-8") as f:
            svg = f.read()
        missing = [t for t in texts if t not in svg]
        if missing:
            fail("LibreOffice's SVG of the paste lacks %s" % ", ".join(repr(t) for t in missing))
        found = [t for t in absent if t in svg]
        if found:
            fail("LibreOffice's SVG of the paste holds %s" % ", ".join(repr(t) for t in found))
        print("LibreOffice's SVG holds the %d texts looked for" % len(texts))
    finally:
        doc.close(False)


if __name__ == "__main__":
    run(main)
