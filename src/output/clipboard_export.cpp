// SPDX-License-Identifier: MIT
// The bitmap and metafile data of the clipboard.
#include "output/clipboard_export.h"

#include <algorithm>
#include <cstdint>

#include "metafile/wmf_reader.h"
#include "metafile/wmf_svg.h"
#include "output/page_files.h"

namespace karvo::output {

MetaPict metaPictOf(const render::MetaWindow& window) {
    return MetaPict{kMmAnisotropic, twipsToHimetric(window.extX), twipsToHimetric(window.extY)};
}

MetafileFlavours metafileFlavours(const Metafile& metafile) {
    MetafileFlavours flavours;
    flavours.wmf = QByteArray(reinterpret_cast<const char*>(metafile.wmf.data()),
                              static_cast<qsizetype>(metafile.wmf.size()));
    try {
        const std::string svg = surface::wmfToSvg(metafile.wmf);
        flavours.svg = QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
    } catch (const surface::WmfError&) {
        // The WMF alone still serves the programs that read it.
    }
    return flavours;
}

MetafileFlavours pageFlavours(const render::PageSlots& slots, const render::Selection& selection,
                              render::TwipsPerPixel screen, const std::function<void()>& check,
                              const CopyProgress& progress) {
    const auto filled = static_cast<int>(std::count_if(
        slots.begin(), slots.end(), [](const render::SlotFiles& s) { return !s.format.empty(); }));
    // Two runs over the filled slots: the WMF's, then the SVG's, each slot's share of the part
    // done told as its mesh lines are recorded. Only a larger part is told: a mesh whose visible
    // lines are painted after all counts its lines again.
    int begun = 0;
    int told = -1;
    const auto tell = [&](std::int64_t slotsDone, std::int64_t ofSlot) {
        if (!progress) return;
        const auto permille =
            static_cast<int>(std::min<std::int64_t>(999, slotsDone * 500 / filled / ofSlot));
        if (permille <= told) return;
        told = permille;
        progress(permille);
    };
    PageFileOptions o;
    o.screen = screen;
    o.selection = selection;
    o.progress = check;
    o.beforeSlot = [&](int /*index*/, const render::SlotFiles& files) {
        if (check) check();
        if (files.format.empty()) return;
        tell(begun, 1);
        ++begun;
    };
    // The slot now recorded is number `begun` of the run, counted from 1.
    o.meshLines = [&](int done, int total) {
        if (total > 0) tell(std::int64_t{begun - 1} * total + done, total);
    };
    MetafileFlavours flavours;
    o.kind = PageFileKind::Wmf;
    o.lines = render::LineMode::Painted;
    recordPageBytes(flavours.wmf, slots, o);
    begun = filled;
    o.kind = PageFileKind::Svg;
    o.lines = render::LineMode::Visible;
    recordPageBytes(flavours.svg, slots, o);
    if (progress) progress(1000);
    return flavours;
}

std::unique_ptr<QMimeData> metafileMimeData(const MetafileFlavours& flavours) {
    auto data = std::make_unique<QMimeData>();
    // QMimeData offers its types in the order they are set; the three WMF types share one
    // copy of the bytes.
    data->setData(kOpenOfficeWmfMimeType, flavours.wmf);
    data->setData(kWmfMimeType, flavours.wmf);
    data->setData(kWmfAltMimeType, flavours.wmf);
    if (!flavours.svg.isEmpty()) data->setData(kSvgMimeType, flavours.svg);
    return data;
}

std::unique_ptr<QMimeData> metafileMimeData(const Metafile& metafile) {
    return metafileMimeData(metafileFlavours(metafile));
}

void SetMetaFileData(QClipboard& clipboard, const Metafile& metafile) {
    SetMetaFileData(clipboard, metafileFlavours(metafile));
}

void SetMetaFileData(QClipboard& clipboard, const MetafileFlavours& flavours) {
    clipboard.clear();
    // The clipboard owns the data from here on.
    clipboard.setMimeData(metafileMimeData(flavours).release());
}

void copyBitmap(QClipboard& clipboard, const QImage& picture) {
    clipboard.clear();
    clipboard.setImage(picture.copy());
}

}  // namespace karvo::output
