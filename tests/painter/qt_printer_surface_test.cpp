// SPDX-License-Identifier: MIT
// Tests of the printer page as a PDF file: page set-up in printer pixels, real Japanese text
// with embedded fonts, the errors of a file that cannot be written, and the page stream kept
// in a file.
#include "painter/qt_printer_surface.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "painter/pdf_paths.h"
#include "support/pdf_streams.h"

namespace karvo::surface {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using test::inflatedStreamList;
using test::inflatedStreams;

TEST(QtPrinterSurface, PdfPageIsA4InPrinterPixelsFromTheCorner) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int dpi : {300, 600, 1200}) {
        SCOPED_TRACE(dpi);
        QString error;
        const auto surface =
            QtPrinterSurface::toPdf(dir.filePath(QString("page%1.pdf").arg(dpi)), dpi, &error);
        ASSERT_NE(surface, nullptr) << error.toStdString();
        const QPrinter& printer = surface->printer();
        EXPECT_EQ(printer.resolution(), dpi);
        EXPECT_EQ(printer.logicalDpiY(), dpi);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_EQ(printer.pageLayout().paintRectPixels(dpi).topLeft(), QPoint(0, 0));
        // Qt's A4 is 595 × 842 points, a fraction of a point short of 210 × 297 mm.
        const double tolerance = dpi / 72.0 + 1.0;
        EXPECT_NEAR(printer.width(), 210.0 / 25.4 * dpi, tolerance);
        EXPECT_NEAR(printer.height(), 297.0 / 25.4 * dpi, tolerance);
        EXPECT_TRUE(surface->finish());
    }
}

TEST(QtPrinterSurface, PdfKeepsJapaneseTextAsTextWithTheIpaFontEmbedded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("graph.pdf");
    QString error;
    auto surface = QtPrinterSurface::toPdf(path, 600, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    const std::vector<DevPoint> frame{{100, 100}, {4000, 100}, {4000, 3000}, {100, 3000}};
    surface->polyline(frame, Pen{kBlack, 5});
    surface->selectFont(FontSpec{"ＭＳ Ｐ明朝", 150, 100, 0});
    surface->drawText(DevPoint{200, 200}, "高さ");
    surface->restoreFont();
    ASSERT_TRUE(surface->finish(&error)) << error.toStdString();
    EXPECT_TRUE(surface->finish());  // the document ended once

    const QByteArray pdf = readAll(path);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/FontFile2"));  // the TrueType face is embedded
    EXPECT_TRUE(pdf.contains("/BaseFont /IPAPMincho"));
    // The text maps back to U+9AD8 and U+3055, so that it can be selected and searched.
    EXPECT_TRUE(pdf.contains("/ToUnicode"));
    EXPECT_TRUE(pdf.contains("<9AD8>"));
    EXPECT_TRUE(pdf.contains("<3055>"));
}

TEST(QtPrinterSurface, ReportsWhyAPdfCannotStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QString path;
        int dpi;
        QString error;
    };
    const Case cases[] = {
        {"/nonexistent/dir/x.pdf", 600,
         "Cannot write \"/nonexistent/dir/x.pdf\": No such file or directory"},
        {dir.filePath("x.pdf"), 0, "The printer resolution must be positive, not 0 dpi."},
        {dir.filePath("x.pdf"), -600, "The printer resolution must be positive, not -600 dpi."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " at " + std::to_string(c.dpi));
        QString error;
        EXPECT_EQ(QtPrinterSurface::toPdf(c.path, c.dpi, &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(QtPrinterSurface::toPdf(c.path, c.dpi, nullptr), nullptr);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

TEST(QtPrinterSurface, OpensACallersPrinterSetUpForThePage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("own.pdf"));
    QtPrinterSurface::setUpPage(printer, 600);
    QString error;
    auto surface = QtPrinterSurface::open(printer, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    EXPECT_EQ(&surface->printer(), &printer);
    surface->fillPolygon(std::vector<DevPoint>{{0, 0}, {600, 0}, {0, 600}}, kBlack, 1);
    EXPECT_TRUE(surface->finish());
    EXPECT_TRUE(readAll(dir.filePath("own.pdf")).startsWith("%PDF"));
}

// A mesh line drawn as one hiding line goes to the printer as a fill and a polyline do: with
// the points that change nothing printed left out, whether from a plan made on another thread
// (after one made for another line, as the drawing reuses them) or without a plan.
TEST(QtPrinterSurface, HidingLinesGoToThePrinterAsFillAndPolylineDo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<DevPoint> polygon{{300, 3000}};
    for (int i = 0; i <= 4000; ++i)
        polygon.push_back(
            {300 + i / 4, 1000 + static_cast<int>(std::lround(200 * std::sin(i / 500.0)))});
    polygon.push_back({polygon.back().x, 3000});
    const std::span<const DevPoint> all(polygon);
    const auto curve = all.subspan(1, all.size() - 2);
    const std::vector<DevPoint> other{{10, 900}, {10, 20}, {15, 20}, {40, 10}, {40, 900}};
    const std::span<const DevPoint> otherAll(other);
    // Planned, unplanned, and fill and polyline, with the paths written straight into the page
    // stream where the engine allows it, and a planned line with every path through the
    // painter.
    enum Way { kPlanned, kUnplanned, kFillAndPolyline, kThroughThePainter };
    QByteArray streams[4];
    for (const Way way : {kPlanned, kUnplanned, kFillAndPolyline, kThroughThePainter}) {
        SCOPED_TRACE(way);
        const QString path = dir.filePath(QString("line%1.pdf").arg(way));
        const auto surface = QtPrinterSurface::toPdf(path, 300, nullptr);
        ASSERT_NE(surface, nullptr);
        if (way == kThroughThePainter) surface->setDirectPaths(false);
        std::unique_ptr<LinePlan> plan;
        std::thread([&] {
            surface->planHidingLine(otherAll, 1, otherAll.subspan(1, 3), Pen{kBlack, 1}, plan);
            surface->planHidingLine(all, 1, curve, Pen{kBlack, 1}, plan);
        }).join();
        ASSERT_NE(plan, nullptr);
        if (way == kFillAndPolyline) {
            surface->fillPolygon(all, kWhite, 1);
            surface->polyline(curve, Pen{kBlack, 1});
        } else {
            surface->hidingLine(all, kWhite, 1, curve, Pen{kBlack, 1},
                                way == kUnplanned ? nullptr : plan.get());
        }
        ASSERT_TRUE(surface->finish());
        streams[way] = inflatedStreams(readAll(path));
    }
    ASSERT_FALSE(streams[kFillAndPolyline].isEmpty());
    // Without the dropping, the page would hold all 8004 points of the outline and the curve.
    EXPECT_LT(streams[kFillAndPolyline].count(" l\n"), 4000);
    EXPECT_EQ(streams[kPlanned], streams[kFillAndPolyline]);
    EXPECT_EQ(streams[kUnplanned], streams[kFillAndPolyline]);
    EXPECT_EQ(streams[kThroughThePainter], streams[kFillAndPolyline]);
}

// The page of every drawing call the graphs make, with the paths written straight into the
// page stream and with every path through the painter: the same streams. Text between the
// paths turns and restores the painter, widths and colours change from call to call, and
// lines of fewer than two points draw nothing.
TEST(QtPrinterSurface, PathsWrittenStraightGiveThePaintersPage) {
#if defined(KARVO_QT_PDF_PAGE_STREAM) && QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
    if (std::strcmp(qVersion(), QT_VERSION_STR) != 0)
        GTEST_SKIP() << "this Qt is not the one the build wrote the page stream for";
#else
    GTEST_SKIP() << "this build draws every path through the painter (configure with "
                    "-DKARVO_QT_PRIVATE=ON on Qt 6.4.2 to write them straight)";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<DevPoint> square{{100, 100}, {900, 100}, {900, 900}, {100, 900}};
    const std::vector<DevPoint> zigzag{{-40, 500}, {20, 450}, {20, 450}, {80, 520}, {-40, 500}};
    const std::vector<DevPoint> one{{300, 300}};
    const std::vector<DevPoint> two{{300, 300}, {300, 300}};
    const std::vector<LineLeg> legs{{{500, 100}, Pen{kBlack, 3}}, {{500, 700}, Pen{kBlack, 2}}};
    std::vector<QByteArrayList> pages;
    for (const bool straight : {true, false}) {
        SCOPED_TRACE(straight);
        const QString path = dir.filePath(straight ? "straight.pdf" : "painter.pdf");
        const auto surface = QtPrinterSurface::toPdf(path, 600, nullptr);
        ASSERT_NE(surface, nullptr);
        surface->setDirectPaths(straight);
        surface->fillPolygon(square, Rgb{200, 10, 10}, 0);
        surface->polyline(zigzag, Pen{Rgb{0, 0, 255}, 4});
        surface->selectFont(FontSpec{"ＭＳ Ｐ明朝", 150, 100, 300});
        surface->drawText(DevPoint{200, 200}, "高さ");
        surface->fillPolygon(square, kWhite, 1);
        surface->restoreFont();
        surface->polyline(one, Pen{kBlack, 1});
        surface->fillPolygon(one, Rgb{0, 200, 0}, 2);
        surface->polyline(zigzag, Pen{kBlack, 1});
        surface->fillPolygon(two, kWhite, 1);
        surface->polyline(two, Pen{kBlack, 0});
        surface->strokePath({100, 1000}, legs);
        surface->fillPolygon(zigzag, kWhite, 3);
        ASSERT_TRUE(surface->finish());
        QByteArrayList streams = inflatedStreamList(readAll(path));
        // The fonts may be written in another order.
        std::sort(streams.begin(), streams.end());
        pages.push_back(streams);
    }
    ASSERT_EQ(pages.size(), 2U);
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_TRUE(pages[1].join().contains("-40 500 m\n20 450 l\n80 520 l\n-40 500 l\nh\nB*\n"));
}

// The page stream moved from memory into a file before anything is drawn gives the document
// it gives in memory; only Qt's own PDF engine of the build's Qt has one to move, once.
TEST(QtPrinterSurface, ThePageStreamInAFileGivesTheSameDocument) {
#if defined(KARVO_QT_PDF_PAGE_STREAM) && QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
    const bool movable = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
#else
    const bool movable = false;
#endif
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter onImage(&image);
    EXPECT_FALSE(movePageStreamToFile(onImage));
    onImage.end();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QByteArrayList> documents;
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(moved ? "file.pdf" : "memory.pdf"));
        QtPrinterSurface::setUpPage(printer, 600);
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        if (moved) {
            EXPECT_EQ(movePageStreamToFile(painter), movable);
            EXPECT_FALSE(movePageStreamToFile(painter)) << "moved already";
        }
        // More paths than one of Qt's 10 MB pieces when the page is compressed.
        QPolygon polygon;
        for (int x = 0; x < 4000; ++x) polygon << QPoint(x, 1000 + (x * x) % 977);
        for (int k = 0; k < 300; ++k) {
            painter.setPen(QPen(QColor(k % 256, 0, 0), 1 + k % 3));
            painter.setBrush(k % 2 == 0 ? QBrush(Qt::white) : QBrush());
            painter.drawPolygon(polygon.translated(0, k), Qt::OddEvenFill);
        }
        painter.drawText(QPoint(100, 100), QStringLiteral("KARVO"));
        ASSERT_TRUE(painter.end());
        QByteArrayList streams = inflatedStreamList(readAll(printer.outputFileName()));
        std::sort(streams.begin(), streams.end());
        ASSERT_FALSE(streams.empty());
        EXPECT_GT(streams.join().size(), 10'000'000);
        documents.push_back(streams);
    }
    ASSERT_EQ(documents.size(), 2U);
    EXPECT_TRUE(documents[0] == documents[1]);
}

}  // namespace
}  // namespace karvo::surface
