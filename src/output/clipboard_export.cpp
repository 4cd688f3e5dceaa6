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

MetafileFlavours metafileFlavours(const Metafile& metafile, const QImage& picture) {
    MetafileFlavours flavours;
    flavours.wmf = QByteArray(reinterpret_cast<const char*>(metafile.wmf.data()),
                              static_cast<qsizetype>(metafile.wmf.size()));
    try {
        const std::string svg = surface::wmfToSvg(metafile.wmf);
        flavours.svg = QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
    } catch (const surface::WmfError&) {
        // The WMF alone still serves the programs that read it.
    }
    if (!picture.isNull()) flavours.png = pngBytes(picture);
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
    if (!flavours.png.isEmpty()) data->setData(kPngMimeType, flavours.png);
    return data;
}

std::unique_ptr<QMimeData> metafileMimeData(const Metafile& metafile, const QImage& picture) {
    return metafileMimeData(metafileFlavours(metafile, picture));
}

void SetMetaFileData(QClipboard& clipboard, const Metafile& metafile, const QImage& picture) {
    SetMetaFileData(clipboard, metafileFlavours(metafile, picture));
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
