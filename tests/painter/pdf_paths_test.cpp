// SPDX-License-Identifier: MIT
// Tests of the paths written straight into the page stream of Qt's PDF engine: their text, and
// pages drawn through the writer against the same pages drawn through the painter.
#include "painter/pdf_paths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/pdf_streams.h"
#include "surface/fast_paths.h"

namespace karvo::surface {
namespace {

// The inflated streams of the PDF file at `path`, one after the other.
QByteArray inflatedStreams(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is passed on as an empty array instead of failing here, so the
    // page test asserts that the painted page is not empty before it compares. Otherwise two
    // missing files could pass as equal pages.
    return test::inflatedStreams(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

// Where two page streams part: empty when they are the same, else both from a little before.
std::string difference(const QByteArray& a, const QByteArray& b) {
    // The length of the common beginning. The loop checks both sizes before it reads, so it stops
    // at the end of the shorter stream.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // Equal only when both streams ended together; a stream that is merely the beginning of the
    // other still counts as a difference, at the shorter one's length.
    if (at == a.size() && at == b.size()) return {};
    // Shows up to 80 bytes of common text before the difference: at 200 the excerpts cover bytes
    // 120 to 279, at 30 they start at 0.
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    return "at " + std::to_string(at) + ":\n" + a.mid(from, 160).toStdString() + "\n---\n" +
           b.mid(from, 160).toStdString();
}

// True when this build writes the page stream of this Qt's PDF engine itself.
bool writesStraight() {
#if defined(KARVO_QT_PDF_PAGE_STREAM) && QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
    // QT_VERSION is fixed when compiling while qVersion() names the library loaded at run time, so
    // a build for 6.4.2 that runs on another Qt expects the painter's path. fastPathsOn() can also
    // turn direct writing off at run time.
    return std::strcmp(qVersion(), QT_VERSION_STR) == 0 && fastPathsOn();
#else
    return false;
#endif
}

// The rules pinned here: a point equal to the one before it is dropped, a closed path gets a line
// back to its start unless it is already there, and "h" follows whenever the path ends on its
// first point, closed or not. Fewer than two points give no text.
TEST(PdfPaths, TextIsTheEnginesElementsOfThePoints) {
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
        bool closed;
        const char* text;
    };
    // In "repeated points" eight points shrink to 0 0, 7 0, 7 9 and 0 0; the last equals the
    // first, so "h" follows without another line. Two equal points leave a lone "m" and the "h".
    // INT_MIN is among the extremes because its magnitude does not fit in an int, so plain
    // negation before printing the digits would overflow.
    const Case cases[] = {
        {"none", {}, true, ""},
        {"one point", {{5, 6}}, true, ""},
        {"triangle", {{1, 2}, {30, 2}, {30, 40}}, true, "1 2 m\n30 2 l\n30 40 l\n1 2 l\nh\n"},
        {"open triangle", {{1, 2}, {30, 2}, {30, 40}}, false, "1 2 m\n30 2 l\n30 40 l\n"},
        {"ends where it began", {{1, 2}, {30, 2}, {1, 2}}, false, "1 2 m\n30 2 l\n1 2 l\nh\n"},
        {"closed at its start", {{1, 2}, {30, 2}, {1, 2}}, true, "1 2 m\n30 2 l\n1 2 l\nh\n"},
        {"repeated points",
         {{0, 0}, {0, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 9}, {0, 0}, {0, 0}},
         true,
         "0 0 m\n7 0 l\n7 9 l\n0 0 l\nh\n"},
        {"two equal points", {{3, 4}, {3, 4}}, false, "3 4 m\nh\n"},
        {"two equal points closed", {{3, 4}, {3, 4}}, true, "3 4 m\nh\n"},
        {"two points closed", {{3, 4}, {-3, 4}}, true, "3 4 m\n-3 4 l\n3 4 l\nh\n"},
        {"negative and ten",
         {{-1, -10}, {10, -100}, {-9, 0}},
         false,
         "-1 -10 m\n10 -100 l\n-9 0 l\n"},
        {"digits from one to six",
         {{9, 99}, {100, 999}, {1000, 9999}, {10000, -99999}, {-100000, 0}},
         false,
         "9 99 m\n100 999 l\n1000 9999 l\n10000 -99999 l\n-100000 0 l\n"},
        {"extremes",
         {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {1000000000, -999999999}},
         false,
         "-2147483648 2147483647 m\n2147483647 -2147483648 l\n1000000000 -999999999 l\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text already in the string must survive, because appendPdfPath adds to it rather than
        // replacing it.
        std::string text = "before\n";
        appendPdfPath(c.points, c.closed, text);
        EXPECT_EQ(text, std::string("before\n") + c.text);
    }
}

// One drawing step on a page: the painter's state, then a polygon or a polyline (or a call of
// the painter's own between them).
struct Step {
    const char* name;
    // Run on the painter just before the points are drawn. What it sets stays in force for later
    // steps.
    std::function<void(QPainter&)> state;
    // Empty for kPainterOnly, whose drawing happens inside `state`.
    std::vector<DevPoint> points;
    enum Kind { kPolygon, kPolyline, kPainterOnly } kind;
    // Written straight by the writer (else the painter draws it, or nothing is drawn).
    bool straight;
};

// Follows the cap rule of flat up to width 1 and square above it, with miter joins; for width 3
// the page test looks for this as "2 J" and "0 j".
QPen pen(int width, QColor color = Qt::black, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(QBrush(color), width, style, width <= 1 ? Qt::FlatCap : Qt::SquareCap,
                Qt::MiterJoin);
}

// The steps are one running script, not independent cases: reordering or removing one changes the
// state, and so the expected `straight`, of those after it. For example, "one point sends no
// state" sets the pen of width 3 that first reaches the page with "wide pen", which sets nothing
// itself.
std::vector<Step> steps() {
    const std::vector<DevPoint> triangle{{100, 200}, {3000, 250}, {1500, 4000}};
    // The repeated {20, 30} makes the writer drop a point in the middle of a polyline.
    const std::vector<DevPoint> wave{{10, 10}, {20, 30}, {20, 30}, {35, 5}, {60, 70}, {80, 10}};
    // Leaves the painter as the step before left it, to check that unchanged state does not upset
    // the stream.
    const auto none = [](QPainter&) {};
    return {
        {"thin pen, red brush",
         [](QPainter& p) { p.setPen(pen(1)), p.setBrush(QColor(255, 0, 0)); }, triangle,
         Step::kPolygon, true},
        {"same state again", none, {{5, 5}, {50, 5}, {50, 50}, {5, 5}}, Step::kPolygon, true},
        {"polyline, pen of width 0", [](QPainter& p) { p.setPen(pen(0, QColor(0, 0, 255))); }, wave,
         Step::kPolyline, true},
        {"one point sends no state",
         [](QPainter& p) { p.setPen(pen(3, QColor(0, 128, 0))); },
         {{7, 7}},
         Step::kPolygon,
         false},
        {"wide pen",
         none,
         {{-50, -60}, {-5000, 20}, {30, -7000}, {-50, -60}},
         Step::kPolygon,
         true},
        {"two equal points",
         [](QPainter& p) { p.setBrush(Qt::NoBrush); },
         {{9, 9}, {9, 9}},
         Step::kPolygon,
         true},
        {"no brush", none, triangle, Step::kPolygon, true},
        {"transparent brush is none", [](QPainter& p) { p.setBrush(QColor(1, 2, 3, 0)); }, triangle,
         Step::kPolygon, true},
        {"large coordinates",
         [](QPainter& p) { p.setPen(pen(1)), p.setBrush(QColor(255, 255, 255)); },
         {{1000000, -2000000}, {INT_MAX / 2, 5}, {-INT_MAX / 2, 123456789}},
         Step::kPolygon,
         true},
        {"small and repeated",
         none,
         {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}},
         Step::kPolygon,
         true},
        {"a polyline of two points",
         [](QPainter& p) { p.setPen(pen(2, QColor(10, 20, 30))); },
         {{0, 0}, {-1, 1}},
         Step::kPolyline,
         true},
        {"a polyline back to its start", none, {{0, 0}, {5, 5}, {0, 0}}, Step::kPolyline, true},
        {"dashed pen", [](QPainter& p) { p.setPen(pen(1, Qt::black, Qt::DashLine)); }, wave,
         Step::kPolyline, true},
        {"clipped", [](QPainter& p) { p.setClipRect(QRect(50, 50, 800, 900)); }, triangle,
         Step::kPolygon, true},
        {"all clipped", [](QPainter& p) { p.setClipRect(QRect()); }, triangle, Step::kPolygon,
         false},
        {"still all clipped", none, wave, Step::kPolyline, false},
        {"clip off", [](QPainter& p) { p.setClipping(false); }, triangle, Step::kPolygon, true},
        {"the painter's own rectangle between",
         [](QPainter& p) {
             // The engine writes this rectangle and its new brush by itself, so the next step,
             // "after it", shows that the writer carries on correctly from a state it did not
             // send.
             p.setBrush(QColor(0, 0, 200));
             p.drawRect(QRect(10, 20, 30, 40));
         },
         {},
         Step::kPainterOnly,
         false},
        {"after it", none, triangle, Step::kPolygon, true},
        {"pen not opaque", [](QPainter& p) { p.setPen(pen(1, QColor(0, 0, 0, 128))); }, triangle,
         Step::kPolygon, false},
        {"no pen", [](QPainter& p) { p.setPen(Qt::NoPen); }, triangle, Step::kPolygon, false},
        {"no pen, no brush", [](QPainter& p) { p.setBrush(Qt::NoBrush); }, triangle, Step::kPolygon,
         false},
        {"opacity",
         [](QPainter& p) {
             // Earlier steps removed pen and brush; both are set again, opaque, so that the
             // opacity alone is what sends this path to the painter.
             p.setPen(pen(1)), p.setBrush(QColor(0, 255, 0));
             p.setOpacity(0.5);
         },
         triangle, Step::kPolygon, false},
        // The engine takes a pen for simple again only when the pen is set again.
        {"opaque again", [](QPainter& p) { p.setOpacity(1.0); }, triangle, Step::kPolygon, false},
        {"the pen again, of another colour", [](QPainter& p) { p.setPen(pen(1, QColor(0, 0, 1))); },
         triangle, Step::kPolygon, true},
        {"moved, width 1: the engine moves the page",
         [](QPainter& p) {
             // Matched by the restore() in "restored", three steps on. Until then the move, the
             // pen of width 0 and the rotation pile up; the restore brings back the opaque pen of
             // width 1 as well as the old transform.
             p.save();
             p.translate(100, 50);
         },
         triangle, Step::kPolygon, true},
        {"moved, width 0: the engine moves the points", [](QPainter& p) { p.setPen(pen(0)); }, wave,
         Step::kPolyline, false},
        {"turned", [](QPainter& p) { p.rotate(30), p.setPen(pen(1)); }, triangle, Step::kPolygon,
         true},
        {"restored", [](QPainter& p) { p.restore(); }, wave, Step::kPolyline, true},
        {"saved without change",
         [](QPainter& p) {
             // A save and restore around nothing must leave the next path still written straight.
             p.save();
             p.restore();
         },
         triangle, Step::kPolygon, true},
    };
}

// The steps on a PDF page at 600 dpi, through the writer (`straight`) or the painter; the page
// stream, and the paths the writer wrote after each step.
QByteArray drawPage(const QString& path, bool straight, std::vector<std::size_t>* written) {
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    QPainter painter(&pdf);
    // Made for the painter's page too, so that both runs differ only in setDirect() and in the
    // calls that draw.
    PdfPathWriter writer(painter);
    // Before it is overridden, the writer's own choice must agree with what the test works out
    // about the build.
    EXPECT_EQ(writer.direct(), writesStraight());
    writer.setDirect(straight);
    for (const Step& step : steps()) {
        step.state(painter);
        QPolygon polygon;
        for (const DevPoint& p : step.points) polygon.append(QPoint(p.x, p.y));
        if (step.kind == Step::kPolygon) {
            if (straight)
                writer.drawPolygon(step.points);
            else
                painter.drawPolygon(polygon, Qt::OddEvenFill);
        } else if (step.kind == Step::kPolyline) {
            if (straight)
                writer.drawPolyline(step.points);
            else
                painter.drawPolyline(polygon);
        }
        // A running total, noted once for every step, also for those that draw nothing, so that
        // the index matches steps().
        if (written != nullptr) written->push_back(writer.pathsWritten());
    }
    // Ending the painter completes the PDF file; reading it earlier would find it unfinished.
    painter.end();
    return inflatedStreams(path);
}

TEST(PdfPaths, PageIsTheOneThePaintersCallsWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The reference page, drawn by the painter's calls alone; its path counts are not needed.
    const QByteArray painted = drawPage(dir.filePath("painter.pdf"), false, nullptr);
    std::vector<std::size_t> written;
    const QByteArray straight = drawPage(dir.filePath("writer.pdf"), true, &written);
    ASSERT_FALSE(painted.isEmpty());
    // The page holds what the steps drew: the state and the points of the wide pen's polygon.
    EXPECT_TRUE(painted.contains("3 w 2 J 2 M 0 j []0  d\n"));
    // The points already end where they began, so the closing adds only "h" and no second line to
    // -50 -60. "B*" fills by the odd-even rule and strokes, with the brush still set from the
    // first step.
    EXPECT_TRUE(painted.contains("-50 -60 m\n-5000 20 l\n30 -7000 l\n-50 -60 l\nh\nB*\n"));
    EXPECT_EQ(difference(straight, painted), "");
    // Each step was written straight or not, as expected.
    const std::vector<Step> all = steps();
    // Must hold before the loop, which indexes `written` by step.
    ASSERT_EQ(written.size(), all.size());
    std::size_t before = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        // The totals are turned back into one count per step: 1 for a path written straight,
        // otherwise 0. A build that cannot write straight expects 0 throughout, while the page
        // comparison above still applies.
        EXPECT_EQ(written[i] - before, all[i].straight && writesStraight() ? 1U : 0U);
        before = written[i];
    }
}

TEST(PdfPaths, AGivenTextIsWrittenAsItIs) {
    // The caller's text stands for its points (made on another thread, say): a text that
    // differs shows that it, and not the points, went to the page.
    if (!writesStraight())
        GTEST_SKIP() << "this build (without -DKARVO_QT_PRIVATE=ON on Qt 6.4.2), or "
                        "KARVO_GENERAL_PATHS, draws every path through the painter";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("text.pdf");
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        PdfPathWriter writer(painter);
        // An opaque solid pen of width 1 and a plain brush, a state in which the page test expects
        // paths to be written straight.
        painter.setPen(pen(1));
        painter.setBrush(QColor(255, 0, 0));
        const std::vector<DevPoint> points{{1, 2}, {3, 4}, {5, 0}};
        // The texts share no coordinates with `points`, so the page shows which of the two was
        // used.
        writer.drawPolygon(points, "11 12 m\n13 14 l\n");
        writer.drawPolyline(points, "21 22 m\n23 24 l\n");
        EXPECT_EQ(writer.pathsWritten(), 2U);
    }
    // Read only after the block above has closed: leaving it destroys the painter and then the PDF
    // writer, which completes the file.
    const QByteArray page = inflatedStreams(path);
    // One unbroken string also proves that no state is written between the two paths, and that the
    // writer adds the operator itself: "B*" for the polygon, "S" for the polyline.
    EXPECT_TRUE(page.contains("11 12 m\n13 14 l\nB*\n21 22 m\n23 24 l\nS\n")) << page.data();
    // Neither given text contains this string, so finding it would mean that the points were
    // written.
    EXPECT_FALSE(page.contains("1 2 m\n"));
}

TEST(PdfPaths, AnImageIsDrawnByThePainter) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage shares its data until one copy is changed, so both pictures start white and separate
    // once painting begins.
    QImage expected = image;
    {
        QPainter painter(&image);
        PdfPathWriter writer(painter);
        EXPECT_FALSE(writer.direct());
        painter.setPen(pen(1));
        painter.setBrush(QColor(255, 0, 0));
        // With no PDF page to write to, the calls must still draw, through the painter, and leave
        // the count at 0.
        writer.drawPolygon(std::vector<DevPoint>{{2, 2}, {30, 4}, {10, 25}});
        writer.drawPolyline(std::vector<DevPoint>{{0, 29}, {39, 0}});
        EXPECT_EQ(writer.pathsWritten(), 0U);
    }
    {
        QPainter painter(&expected);
        painter.setPen(pen(1));
        painter.setBrush(QColor(255, 0, 0));
        painter.drawPolygon(QPolygon({QPoint(2, 2), QPoint(30, 4), QPoint(10, 25)}),
                            Qt::OddEvenFill);
        painter.drawPolyline(QPolygon({QPoint(0, 29), QPoint(39, 0)}));
    }
    EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace karvo::surface
