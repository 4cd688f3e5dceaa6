// SPDX-License-Identifier: MIT
// Polygons and polylines written straight into the page stream of Qt's PDF engine.
//
// What the engine writes for QPainter::drawPolygon and drawPolyline of integer points with a
// solid opaque pen and no transform: the painter first hands its pending pen, brush, clip and
// transform to the engine (which writes their operators then), the engine makes a path of the
// points (a point equal to the one before is no new element; a polygon is closed back to its
// first point), and writes each element as its two numbers and "m" or "l" on a line of its
// own, "h" when the path ends where it began, then "B*" (filled with the odd-even rule, and
// stroked) or "S" (stroked). An integral number is its decimal digits, a minus sign before a
// negative one, and a space after it. Those bytes are made here, the engine's own state is
// still set by the painter, and only the path's text skips the painter, the path and the
// engine's number formatting, one buffer write for the whole path.
#include "painter/pdf_paths.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QtGlobal>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "surface/fast_paths.h"

// The engine's page stream is reached through Qt's private headers, only for the Qt release
// whose engine writes the bytes above (checked again at run time).
#if defined(KARVO_QT_PDF_PAGE_STREAM) && QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
#define KARVO_PDF_DIRECT 1
#include <QtGui/private/qpainter_p.h>
#include <QtGui/private/qpdf_p.h>
#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <memory>
#else
#define KARVO_PDF_DIRECT 0
#endif

namespace karvo::surface {
namespace {

// The longest element: two numbers of up to 11 characters with their spaces, and "l\n".
constexpr std::size_t kMaxElementBytes = 2 * 12 + 2;

// The number in decimal and a space after it, as the engine writes an integral coordinate.
char* putNumber(char* at, std::int32_t value) {
    at = std::to_chars(at, at + 11, value).ptr;
    *at++ = ' ';
    return at;
}

char* putElement(char* at, DevPoint p, char op) {
    at = putNumber(at, p.x);
    at = putNumber(at, p.y);
    *at++ = op;
    *at++ = '\n';
    return at;
}

}  // namespace

void appendPdfPath(std::span<const DevPoint> points, bool closed, std::string& out) {
    if (points.size() < 2) return;
    const std::size_t start = out.size();
    // Every point, the closing one and "h".
    out.resize(start + (points.size() + 1) * kMaxElementBytes + 2);
    char* at = out.data() + start;
    const DevPoint first = points[0];
    at = putElement(at, first, 'm');
    DevPoint last = first;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i] == last) continue;
        last = points[i];
        at = putElement(at, last, 'l');
    }
    if (closed && !(last == first)) {
        at = putElement(at, first, 'l');
        last = first;
    }
    if (last == first) {
        *at++ = 'h';
        *at++ = '\n';
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

#if KARVO_PDF_DIRECT
namespace {

// The engine's private part (QPaintEngine keeps it in a protected member).
struct EngineAccess : QPaintEngine {
    static QPaintEnginePrivate* privateOf(QPaintEngine& engine) {
        return (engine.*&EngineAccess::d_ptr).data();
    }
};

// The page stream's device and its "seek to the end first" flag are private members of
// QPdf::ByteStream; an explicit instantiation may name them.
template <typename Tag, typename Tag::Type kMember>
struct MemberOf {
    friend typename Tag::Type member(Tag) { return kMember; }
};
struct StreamDevice {
    using Type = QIODevice* QPdf::ByteStream::*;
    friend Type member(StreamDevice);
};
struct StreamDirty {
    using Type = bool QPdf::ByteStream::*;
    friend Type member(StreamDirty);
};
struct StreamOnFile {
    using Type = bool QPdf::ByteStream::*;
    friend Type member(StreamOnFile);
};
template struct MemberOf<StreamDevice, &QPdf::ByteStream::dev>;
template struct MemberOf<StreamDirty, &QPdf::ByteStream::handleDirty>;
template struct MemberOf<StreamOnFile, &QPdf::ByteStream::fileBackingActive>;

QPdfEnginePrivate* pdfEngineOf(QPainter& painter) {
    if (!painter.isActive() || std::strcmp(qVersion(), QT_VERSION_STR) != 0) return nullptr;
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Pdf ||
        dynamic_cast<QPdfEngine*>(engine) == nullptr || engine->isExtended())
        return nullptr;
    return static_cast<QPdfEnginePrivate*>(EngineAccess::privateOf(*engine));
}

// True when the engine will have a simple pen (solid, opaque, at full opacity: stroked with
// the path's own operators) once the painter's pending state is sent: only then does an empty
// path send the state and write nothing else. The engine works its simple pen out again only
// when the pen is set, from the opacity it had before, and drops it for an opacity below one.
bool simplePenAfterState(QPainter& painter, const QPdfEnginePrivate& engine) {
    const QPen& pen = painter.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        !pen.brush().isOpaque() || painter.opacity() != 1.0 || engine.opacity != 1.0)
        return false;
    if (engine.simplePen) return true;
    // The painter's pending changes only grow when they go to the engine.
    return (QPainterPrivate::get(&painter)->state->state() & QPaintEngine::DirtyPen) != 0;
}

}  // namespace
#endif

#if KARVO_PDF_DIRECT
namespace {

// A file for the page stream, read and written: unnamed in the temporary folder, so that
// nothing is left behind whatever ends the process; a temporary file with a name, removed
// with it, where the file system has no unnamed files.
std::unique_ptr<QIODevice> pageStreamFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        auto file = std::make_unique<QFile>();
        if (file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) return file;
        ::close(fd);
        return nullptr;
    }
    auto named = std::make_unique<QTemporaryFile>();
    if (!named->open()) return nullptr;
    return named;
}

}  // namespace

bool movePageStreamToFile(QPainter& painter) {
    QPdfEnginePrivate* engine = pdfEngineOf(painter);
    if (engine == nullptr || engine->currentPage == nullptr) return false;
    QPdf::ByteStream& page = *engine->currentPage;
    if (page.*member(StreamOnFile{}) || page.*member(StreamDirty{})) return false;
    QIODevice*& device = page.*member(StreamDevice{});
    auto* memory = qobject_cast<QBuffer*>(device);
    if (memory == nullptr) return false;
    std::unique_ptr<QIODevice> file = pageStreamFile();
    if (!file) return false;
    // What the engine wrote when it began the page goes first.
    const QByteArray& begun = memory->data();
    if (file->write(begun) != begun.size()) return false;
    // The stream's own switch to a file, made at once instead of after 100 MB in memory that
    // it makes only once the stream was read: the stream owns the device it is given.
    delete device;
    device = file.release();
    page.*member(StreamOnFile{}) = true;
    return true;
}
#else
bool movePageStreamToFile(QPainter& painter) {
    (void)painter;
    return false;
}
#endif

PdfPathWriter::PdfPathWriter(QPainter& painter) : m_painter(painter) {
#if KARVO_PDF_DIRECT
    // On the general paths every path goes through the painter.
    if (fastPathsOn()) m_reached = pdfEngineOf(painter);
#endif
    m_engine = m_reached;
}

void PdfPathWriter::setDirect(bool on) { m_engine = on ? m_reached : nullptr; }

const QPolygon& PdfPathWriter::toQPolygon(std::span<const DevPoint> points) {
    m_polygon.resize(static_cast<qsizetype>(points.size()));
    QPoint* out = m_polygon.data();
    for (std::size_t i = 0; i < points.size(); ++i) out[i] = QPoint(points[i].x, points[i].y);
    return m_polygon;
}

void PdfPathWriter::drawPolygon(std::span<const DevPoint> points, std::string_view path) {
    // The painter draws nothing, and sends no state, for fewer than two points.
    if (points.size() < 2 || drawDirect(points, true, path)) return;
    m_painter.drawPolygon(toQPolygon(points), Qt::OddEvenFill);
}

void PdfPathWriter::drawPolyline(std::span<const DevPoint> points, std::string_view path) {
    if (points.size() < 2 || drawDirect(points, false, path)) return;
    m_painter.drawPolyline(toQPolygon(points));
}

#if KARVO_PDF_DIRECT
bool PdfPathWriter::drawDirect(std::span<const DevPoint> points, bool closed,
                               std::string_view path) {
    if (m_engine == nullptr || m_painter.paintEngine() == nullptr) return false;
    QPainterPrivate* painter = QPainterPrivate::get(&m_painter);
    if (painter->extended != nullptr || !simplePenAfterState(m_painter, *m_engine)) return false;
    // The painter's pending state, as any drawing call sends it; the empty path itself
    // writes nothing with a simple pen.
    m_painter.drawPath(QPainterPath());
    if (painter->state->emulationSpecifier != 0) return false;
    const QPdfEnginePrivate& engine = *m_engine;
    if (engine.clipEnabled && engine.allClipped) return true;
    if (!engine.hasPen && !engine.hasBrush) return true;
    QPdf::ByteStream& page = *engine.currentPage;
    if (!engine.simplePen || engine.needsTransform || page.*member(StreamDirty{})) return false;
    if (path.empty()) {
        m_path.clear();
        appendPdfPath(points, closed, m_path);
        path = m_path;
    }
    // A polyline is only stroked; a polygon filled as well when the engine has a brush.
    const std::string_view paint = closed && engine.hasBrush ? "B*\n" : "S\n";
    QIODevice* device = page.*member(StreamDevice{});
    device->write(path.data(), static_cast<qint64>(path.size()));
    device->write(paint.data(), static_cast<qint64>(paint.size()));
    ++m_written;
    return true;
}
#else
bool PdfPathWriter::drawDirect(std::span<const DevPoint> points, bool closed,
                               std::string_view path) {
    (void)points, (void)closed, (void)path;
    return false;
}
#endif

}  // namespace karvo::surface
