// The canvas window's clipboard exports: the page picture as a bitmap, and the metafile
// recording as WMF and SVG with the picture's suggested size.
#pragma once

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <cstdint>
#include <memory>

#include "output/page_jobs.h"

namespace karvo::output {

/// The metafile's mime types: the placeable WMF under both of its names, and its SVG.
inline const QString kWmfMimeType = QStringLiteral("image/x-wmf");
inline const QString kWmfAltMimeType = QStringLiteral("image/wmf");
inline const QString kSvgMimeType = QStringLiteral("image/svg+xml");

/// The anisotropic mapping mode of a metafile picture (MM_ANISOTROPIC).
inline constexpr std::int32_t kMmAnisotropic = 8;

/// MetaPict without its handle: the mapping mode and the suggested size in hundredths of a
/// millimetre.
struct MetaPict {
    std::int32_t mm = kMmAnisotropic;
    std::int32_t xExt = 0;  ///< MetaExtX × 2540 ÷ 1440, rounded
    std::int32_t yExt = 0;  ///< MetaExtY × 2540 ÷ 1440, rounded
    friend bool operator==(const MetaPict&, const MetaPict&) = default;
};

/// The picture header of a recording with window `window` (MetaExtX, MetaExtY in twips).
[[nodiscard]] MetaPict metaPictOf(const render::MetaWindow& window);

/// The clipboard data of a metafile export: the WMF bytes with their placeable header as
/// image/x-wmf and image/wmf, and the SVG of the same recording as image/svg+xml (left out
/// when the recording cannot be played, which a finished recording always can).
[[nodiscard]] std::unique_ptr<QMimeData> metafileMimeData(const Metafile& metafile);

/// SetMetaFileData: empties `clipboard` and hands it the metafile picture of `metafile`.
void SetMetaFileData(QClipboard& clipboard, const Metafile& metafile);

/// Bitmap export: empties `clipboard` and puts `picture`, the whole page picture, on it.
void copyBitmap(QClipboard& clipboard, const QImage& picture);

}  // namespace karvo::output
