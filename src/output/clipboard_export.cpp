// The bitmap and metafile data of the clipboard.
#include "output/clipboard_export.h"

#include <QByteArray>

#include "surface/wmf_reader.h"
#include "surface/wmf_svg.h"

namespace karvo::output {

MetaPict metaPictOf(const render::MetaWindow& window) {
    return MetaPict{kMmAnisotropic, twipsToHimetric(window.extX), twipsToHimetric(window.extY)};
}

std::unique_ptr<QMimeData> metafileMimeData(const Metafile& metafile) {
    auto data = std::make_unique<QMimeData>();
    const QByteArray wmf(reinterpret_cast<const char*>(metafile.wmf.data()),
                         static_cast<qsizetype>(metafile.wmf.size()));
    data->setData(kWmfMimeType, wmf);
    data->setData(kWmfAltMimeType, wmf);
    try {
        const std::string svg = surface::wmfToSvg(metafile.wmf);
        data->setData(kSvgMimeType, QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    } catch (const surface::WmfError&) {
        // The WMF alone still serves the programs that read it.
    }
    return data;
}

void SetMetaFileData(QClipboard& clipboard, const Metafile& metafile) {
    clipboard.clear();
    // The clipboard owns the data from here on.
    clipboard.setMimeData(metafileMimeData(metafile).release());
}

void copyBitmap(QClipboard& clipboard, const QImage& picture) {
    clipboard.clear();
    clipboard.setImage(picture.copy());
}

}  // namespace karvo::output
