// SPDX-License-Identifier: MIT
// Tests of the print run: the page printed into a PDF through the printer code, at the
// printer's resolution and as one page, and the messages of a print that cannot be done.
#include "output/print_run.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstring>
#include <string>

#include "support/example_page.h"

namespace karvo::output {
namespace {

constexpr render::TwipsPerPixel kScreen{15, 15};

using test::examplePage;

// A printer that writes the PDF file `path` at `dpi` dots per inch.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path, int dpi) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(dpi);
    return printer;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page count of the PDF's page tree and the media boxes of its pages.
struct PdfPages {
    int count = -1;
    QStringList mediaBoxes;
};
PdfPages pagesOf(const QByteArray& pdf) {
    PdfPages pages;
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpression tree(R"(/Type\s*/Pages\b[^>]*/Count\s+(\d+))");
    const auto m = tree.match(text);
    if (m.hasMatch()) pages.count = m.captured(1).toInt();
    const QRegularExpression box(R"(/MediaBox\s*\[([^\]]*)\])");
    for (auto it = box.globalMatch(text); it.hasNext();)
        pages.mediaBoxes << it.next().captured(1).simplified();
    return pages;
}

class PrintRun : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(name); }
    // The page picture the printer fonts are fitted on.
    ScreenPage m_screen = makeScreenPage(kScreen);

  private:
    QTemporaryDir m_dir;
};

TEST_F(PrintRun, ExamplePageBecomesOneA4PageAtThePrintersResolution) {
    for (const int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        const QString pdf = path(dpi == 300 ? "page300.pdf" : "page600.pdf");
        const PrintOutcome outcome =
            printOn(*pdfPrinter(pdf, dpi), examplePage(), kScreen, *m_screen.picture);
        EXPECT_TRUE(outcome.printed);
        EXPECT_EQ(outcome.message.toStdString(), "");
        EXPECT_EQ(outcome.dpi, dpi);
        EXPECT_FALSE(outcome.page.overflow);
        // Six graphs in three rows reach well down the page.
        EXPECT_GT(outcome.page.progress.PageBottom, 150.0f);
        const QByteArray bytes = readAll(pdf);
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        const PdfPages pages = pagesOf(bytes);
        EXPECT_EQ(pages.count, 1);
        // Qt's A4: 595 × 842 points.
        ASSERT_EQ(pages.mediaBoxes.size(), 1);
        const QStringList box = pages.mediaBoxes[0].split(' ');
        ASSERT_EQ(box.size(), 4);
        const double expected[4] = {0, 0, 595, 842};
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(box[i].toDouble(), expected[i]) << i;
    }
}

TEST_F(PrintRun, EmptyPagePrintsOneEmptyPage) {
    const QString pdf = path("empty.pdf");
    const PrintOutcome outcome =
        printOn(*pdfPrinter(pdf, 300), render::PageSlots{}, kScreen, *m_screen.picture);
    EXPECT_TRUE(outcome.printed);
    EXPECT_EQ(pagesOf(readAll(pdf)).count, 1);
}

TEST_F(PrintRun, PrinterThatCannotStartIsNamedInTheMessage) {
    const QString pdf = "/nonexistent/dir/page.pdf";
    const PrintOutcome outcome =
        printOn(*pdfPrinter(pdf, 300), examplePage(), kScreen, *m_screen.picture);
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(outcome.message.toStdString(),
              "プリンタ /nonexistent/dir/page.pdf で印刷を始められません。");
}

TEST_F(PrintRun, NoDefaultPrinterWithoutAPrintServer) {
    // A print server that is not there: the printer list is empty. (The canvas window's
    // message for this case is tested with the window.)
    qputenv("CUPS_SERVER", path("no-cups.sock").toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    EXPECT_EQ(defaultPrinter(), nullptr);
}

TEST_F(PrintRun, TheJobIsNamedKarvoAndThePagesFirstFormatFile) {
    render::PageSlots slots;
    EXPECT_EQ(printJobName(slots), "KARVO");
    slots[2] = render::slotFiles("/data/c/3_ripple.dat", "", "");
    slots[4] = render::slotFiles("/data/e/5_temperature.dat", "", "");
    EXPECT_EQ(printJobName(slots), "KARVO - 3_ripple.dat");
    EXPECT_EQ(printJobName(examplePage()), "KARVO - 1_hill.dat");

    const QString pdf = path("named.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(150);
    const PrintOutcome outcome = printOn(printer, slots, kScreen, *m_screen.picture);
    EXPECT_TRUE(outcome.printed);
    EXPECT_EQ(printer.docName(), "KARVO - 3_ripple.dat");
}

struct Stop {};

// Six graphs of 300 x 300 heights: at 1200 dpi drawn far longer than the 50 ms before the
// print's first look at the event loop, also by a fast optimised build.
render::PageSlots heavyPage() {
    std::string grid = "300 300\r\n";
    for (int i = 0; i < 300 * 300; ++i) grid += (i % 7 == 0 ? "1.5 " : "0.25 ");
    render::PageSlots heavy = examplePage();
    for (render::SlotFiles& slot : heavy) slot.numeric = model::Source::bytes(grid);
    return heavy;
}

// A file that stands where the print goes, with bytes no PDF has.
constexpr const char* kOldFile = "the old file";
bool writeOldFile(const QString& path) {
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write(kOldFile) == qint64(std::strlen(kOldFile));
}

TEST_F(PrintRun, AStoppedPrintIsAbortedAndTheStopGoesToTheCaller) {
    const QString pdf = path("stopped.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(1200);
    const render::PageSlots heavy = heavyPage();
    int calls = 0;
    // Stops at the first look at the event loop, after the first 50 ms of drawing.
    EXPECT_THROW((void)printOn(printer, heavy, kScreen, *m_screen.picture,
                               [&calls] {
                                   ++calls;
                                   throw Stop{};
                               }),
                 Stop);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(printer.isValid() && printer.printerState() == QPrinter::Active);
}

// The names in the folder of the test's PDFs.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST_F(PrintRun, APrintIntoAFileTakesItsPlaceOnlyWhenComplete) {
    // A file printed over, and one that did not exist: the page stands there afterwards,
    // nothing else is left in the folder, and the printer has the file's name again.
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed);
        const QString pdf = path(existed ? "printed-over.pdf" : "printed-new.pdf");
        if (existed) {
            ASSERT_TRUE(writeOldFile(pdf));
        }
        const QStringList before = namesIn(QFileInfo(pdf).path());
        auto printer = pdfPrinter(pdf, 150);
        const PrintOutcome outcome = printOn(*printer, examplePage(), kScreen, *m_screen.picture);
        EXPECT_TRUE(outcome.printed);
        EXPECT_EQ(printer->outputFileName(), pdf);
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        const QByteArray bytes = readAll(pdf);
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
        QStringList after = before;
        if (!existed) after << QFileInfo(pdf).fileName();
        after.sort();
        EXPECT_EQ(namesIn(QFileInfo(pdf).path()), after);
    }
}

TEST_F(PrintRun, AStoppedPrintIntoAFileLeavesWhatStoodThere) {
    const render::PageSlots heavy = heavyPage();
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed);
        const QString pdf = path(existed ? "kept.pdf" : "never.pdf");
        if (existed) {
            ASSERT_TRUE(writeOldFile(pdf));
        }
        const QStringList before = namesIn(QFileInfo(pdf).path());
        auto printer = pdfPrinter(pdf, 1200);
        EXPECT_THROW(
            (void)printOn(*printer, heavy, kScreen, *m_screen.picture, [] { throw Stop{}; }), Stop);
        EXPECT_EQ(printer->outputFileName(), pdf);
        EXPECT_EQ(QFileInfo::exists(pdf), existed);
        if (existed) {
            EXPECT_EQ(readAll(pdf), QByteArray(kOldFile));
        }
        EXPECT_EQ(namesIn(QFileInfo(pdf).path()), before);
    }
}

}  // namespace
}  // namespace karvo::output
