// SPDX-License-Identifier: MIT
// The canvas window's clipboard exports: the page picture as a bitmap, and the metafile
// recording as WMF and SVG with the picture's suggested size.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "output/page_jobs.h"
#include "output/window_picture.h"

namespace karvo::output {

/// LibreOffice's own name of a Windows metafile on the clipboard; LibreOffice takes a placeable
/// WMF under this name only.
inline const QString kOpenOfficeWmfMimeType =
    QStringLiteral("application/x-openoffice-wmf;windows_formatname=\"Image WMF\"");
/// The placeable WMF under the names other programs know.
inline const QString kWmfMimeType = QStringLiteral("image/x-wmf");
inline const QString kWmfAltMimeType = QStringLiteral("image/wmf");
/// The SVG of the same recording.
inline const QString kSvgMimeType = QStringLiteral("image/svg+xml");

/// The metafile's clipboard types in the order they are offered. No bitmap: LibreOffice
/// Writer's paste takes a PNG before a metafile, so a bitmap beside the metafile would give
/// Writer the pixels; the bitmap is BitMap's.
inline const std::array<QString, 4> kMetafileMimeTypes{kOpenOfficeWmfMimeType, kWmfMimeType,
                                                       kWmfAltMimeType, kSvgMimeType};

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

/// The bytes of a metafile export's clipboard types; made on any thread.
struct MetafileFlavours {
    QByteArray wmf;  ///< with its placeable header
    QByteArray svg;  ///< empty when the recording cannot be played
};

/// The flavours of `metafile` (see metafileMimeData).
[[nodiscard]] MetafileFlavours metafileFlavours(const Metafile& metafile);

/// What the metafile export of a page tells while it runs: the part done, 0 to 1000.
using CopyProgress = std::function<void(int permille)>;

/// The flavours of the metafile export of `slots` within `selection`, made straight from the
/// page, one after the other, each into its own bytes as it is recorded: the WMF recorded with
/// painted lines (as recordMetafile records it), and the SVG of the page's visible lines (as
/// the saved SVG). Neither is ever held twice, nor the SVG of the painted recording, which is
/// several times its size. `check` is called before each slot and at short intervals while one is
/// drawn, and may throw to end the run; `progress` is told the part done before each slot and as
/// each of its mesh lines is recorded, only when it grew (each slot of each run an equal share).
/// Throws std::bad_alloc, MetafileTooLarge, and what `check` throws.
[[nodiscard]] MetafileFlavours pageFlavours(const render::PageSlots& slots,
                                            const render::Selection& selection,
                                            render::TwipsPerPixel screen,
                                            const std::function<void()>& check,
                                            const CopyProgress& progress = {});

/// The clipboard data of `flavours`, in the order of kMetafileMimeTypes, the empty ones left
/// out.
[[nodiscard]] std::unique_ptr<QMimeData> metafileMimeData(const MetafileFlavours& flavours);

/// The clipboard data of a metafile export, in the order of kMetafileMimeTypes: the WMF bytes
/// with their placeable header under LibreOffice's name, as image/x-wmf and as image/wmf; the
/// SVG of the same recording (left out when the recording cannot be played, which a finished
/// recording always can).
[[nodiscard]] std::unique_ptr<QMimeData> metafileMimeData(const Metafile& metafile);

/// SetMetaFileData: empties `clipboard` and hands it the metafile picture of `metafile` (see
/// metafileMimeData).
void SetMetaFileData(QClipboard& clipboard, const Metafile& metafile);
/// SetMetaFileData with flavours made beforehand.
void SetMetaFileData(QClipboard& clipboard, const MetafileFlavours& flavours);

/// Bitmap export: empties `clipboard` and puts `picture`, the whole page picture, on it.
void copyBitmap(QClipboard& clipboard, const QImage& picture);

}  // namespace karvo::output
