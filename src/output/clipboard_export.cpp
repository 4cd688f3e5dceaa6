// The bitmap and metafile data of the clipboard.
#include "output/clipboard_export.h"

#include <QBuffer>
#include <QImageWriter>

#include "surface/wmf_reader.h"
#include "surface/wmf_svg.h"

namespace karvo::output {

MetaPict metaPictOf(const render::MetaWindow& window) {
    return MetaPict{kMmAnisotropic, twipsToHimetric(window.extX), twipsToHimetric(window.extY)};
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
