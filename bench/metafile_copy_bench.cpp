// SPDX-License-Identifier: MIT
// MetaFile's copy of a page, as the canvas window makes it, for timing and peak memory under
// /usr/bin/time: "painted" records the WMF whole and plays it into SVG whole (the copy of old),
// "page" makes both flavours straight from the page (the copy of now).
//
// usage: metafile_copy_bench painted|page DIR   (DIR/slots.args as bench/make_page.py writes it)
#include <QGuiApplication>
#include <cstdio>
#include <fstream>
#include <string>

#include "output/clipboard_export.h"
#include "output/page_jobs.h"
#include "painter/qt_raster_surface.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: metafile_copy_bench painted|page DIR\n");
        return 2;
    }
    const std::string how = argv[1];
    const std::string dir = argv[2];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    karvo::render::PageSlots slots;
    std::ifstream args(dir + "/slots.args");
    std::string line;
    for (std::size_t i = 0; i < slots.size() && std::getline(args, line); ++i) {
        const std::size_t comma = line.find(',');
        slots[i].format = karvo::model::Source::file(dir + "/" + line.substr(2, comma - 2));
        slots[i].numeric = karvo::model::Source::file(dir + "/" + line.substr(comma + 1));
    }
    // The screen of 96 dpi: 15 twips per pixel.
    const karvo::render::TwipsPerPixel screen{15, 15};
    karvo::output::MetafileFlavours flavours;
    if (how == "painted") {
        karvo::surface::QtRasterSurface measure(QSize(1, 1), screen.dpiX(), screen.dpiY());
        const karvo::output::Metafile metafile =
            karvo::output::recordMetafile(slots, {}, screen, measure);
        flavours = karvo::output::metafileFlavours(metafile);
    } else {
        flavours = karvo::output::pageFlavours(slots, {}, screen, [] {});
    }
    std::printf("WMF %lld bytes, SVG %lld bytes\n", static_cast<long long>(flavours.wmf.size()),
                static_cast<long long>(flavours.svg.size()));
    return 0;
}
