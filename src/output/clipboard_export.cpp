// The bitmap and metafile data of the clipboard.
#include "output/clipboard_export.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "surface/wmf_reader.h"
#include "surface/wmf_svg.h"

namespace karvo::output {
namespace {

// A window edge in twips as a pixel edge of the page picture, kept on the page.
int pixelEdge(std::int32_t twips, float twipsPerPixel, int size) {
    const double pixel = std::nearbyint(static_cast<double>(twips) / twipsPerPixel);
    return static_cast<int>(std::clamp(pixel, 0.0, static_cast<double>(size)));
}

}  // namespace

MetaPict metaPictOf(const render::MetaWindow& window) {
    return MetaPict{kMmAnisotropic, twipsToHimetric(window.extX), twipsToHimetric(window.extY)};
}

QImage windowPicture(const QImage& page, const render::MetaWindow& window,
                     render::TwipsPerPixel screen) {
    const int left = pixelEdge(window.origin.x, screen.x, page.width());
    const int top = pixelEdge(window.origin.y, screen.y, page.height());
    const int right = pixelEdge(window.origin.x + window.extX, screen.x, page.width());
    const int bottom = pixelEdge(window.origin.y + window.extY, screen.y, page.height());
    if (right <= left || bottom <= top) return {};
    QImage part = page.copy(left, top, right - left, bottom - top);
    // Inches of 0.0254 m: the picture keeps its size in millimetres.
    part.setDotsPerMeterX(static_cast<int>(std::lround(1440.0 / screen.x / 0.0254)));
    part.setDotsPerMeterY(static_cast<int>(std::lround(1440.0 / screen.y / 0.0254)));
    return part;
}

QByteArray pngBytes(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) return {};
    return png;
}

std::unique_ptr<QMimeData> metafileMimeData(const Metafile& metafile, const QImage& picture) {
    auto data = std::make_unique<QMimeData>();
    const QByteArray wmf(reinterpret_cast<const char*>(metafile.wmf.data()),
                         static_cast<qsizetype>(metafile.wmf.size()));
    // QMimeData offers its types in the order they are set.
    data->setData(kOpenOfficeWmfMimeType, wmf);
    data->setData(kWmfMimeType, wmf);
    data->setData(kWmfAltMimeType, wmf);
    try {
        const std::string svg = surface::wmfToSvg(metafile.wmf);
        data->setData(kSvgMimeType, QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    } catch (const surface::WmfError&) {
        // The WMF alone still serves the programs that read it.
    }
    if (!picture.isNull()) {
        const QByteArray png = pngBytes(picture);
        if (!png.isEmpty()) data->setData(kPngMimeType, png);
    }
    return data;
}

void SetMetaFileData(QClipboard& clipboard, const Metafile& metafile, const QImage& picture) {
    clipboard.clear();
    // The clipboard owns the data from here on.
    clipboard.setMimeData(metafileMimeData(metafile, picture).release());
}

void copyBitmap(QClipboard& clipboard, const QImage& picture) {
    clipboard.clear();
    clipboard.setImage(picture.copy());
}

}  // namespace karvo::output
