// SPDX-License-Identifier: MIT
// The print run on a QPrinter.
#include "output/print_run.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "files/file_replacement.h"
#include "language/language.h"
#include "model/messages.h"
#include "output/progress_surface.h"
#include "painter/qt_printer_surface.h"

namespace karvo::output {
namespace {

// Draws one page on a QPrinter and reports in a PrintOutcome how far the run came. printOn either
// draws straight on the printer or, when a progress callback is given, the printer is a native
// queue and lp is found, draws into a temporary PDF and lets lp send it. The order matters: the
// output file is set before the page is set up and opened, and finish() must succeed before lp
// reads the file. The temporary folder lives until printOn returns, so lp has to be waited for.
QString printerName(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                         : printer.printerName();
}

// A print into a file (the print dialog's "print to file") goes into a new file beside it,
// which takes the file's place only when the page is complete: a print stopped or failed
// half-way leaves the file that stood there, or none. The printer writes the new file by a
// name of its own and gets the file's name back when the run ends, however it ends.
class PrintToFile {
  public:
    explicit PrintToFile(QPrinter& printer) : m_printer(printer) {
        m_name =
            printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
        if (m_name.isEmpty()) return;
        m_file.emplace(m_name.toStdString(), model::LinkRule::FollowNamed,
                       model::FileAccess::UserFile);
        const int fd = m_file->ok() ? m_file->newFileDescriptor() : -1;
        if (fd >= 0) printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(fd));
    }
    ~PrintToFile() {
        if (!m_name.isEmpty()) m_printer.setOutputFileName(m_name);
    }
    PrintToFile(const PrintToFile&) = delete;
    PrintToFile& operator=(const PrintToFile&) = delete;

    /// False when the file cannot be written at all (its folder is missing, say).
    [[nodiscard]] bool ok() const { return !m_file || m_file->ok(); }
    /// Puts the complete page in the file's place; true when there was nothing to put.
    bool commit() {
        if (!m_file || m_file->direct()) return !m_file || m_file->ok();
        return m_file->adoptWritten() && m_file->commit();
    }

  private:
    QPrinter& m_printer;
    QString m_name;
    std::optional<model::FileReplacement> m_file;
};

}  // namespace

QString printJobName(const render::PageSlots& slots) {
    for (const render::SlotFiles& files : slots) {
        if (files.format.empty() || files.format.path().empty()) continue;
        return kJobName + QStringLiteral(" - ") +
               QFileInfo(QString::fromStdString(files.format.path())).fileName();
    }
    return kJobName;
}

PrintOutcome printOn(QPrinter& printer, const render::PageSlots& slots,
                     render::TwipsPerPixel screen, surface::DrawSurface& screenPicture,
                     const std::function<void()>& progress, const std::function<void()>& handOver) {
    PrintOutcome outcome;
    const int dpi = printer.resolution();
    const QString jobName = printJobName(slots);
    const QString queue = printer.printerName();
    const int copies = printer.copyCount();
    // A print that may be stopped is drawn into a file first and handed to the queue only when
    // complete: Qt sends a printer's job when its document ends, however it ends. The file is
    // the PDF Qt would have sent.
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    const bool spooled = progress && printer.outputFormat() == QPrinter::NativeFormat &&
                         !queue.isEmpty() && !lp.isEmpty();
    QTemporaryDir spool;
    const QString spoolFile = spool.filePath(QStringLiteral("page.pdf"));
    if (spooled) printer.setOutputFileName(spoolFile);
    const QString shownName = printerName(printer);
    std::optional<PrintToFile> toFile;
    if (!spooled) toFile.emplace(printer);
    surface::QtPrinterSurface::setUpPage(printer, dpi);
    // The print queue shows the job by this name.
    printer.setDocName(jobName);
    auto page =
        !toFile || toFile->ok() ? surface::QtPrinterSurface::open(printer, nullptr) : nullptr;
    if (!page) {
        if (spooled) printer.setOutputFileName(QString());
        outcome.message =
            language::text(model::text::kPrinterStartText).arg(spooled ? queue : shownName);
        return outcome;
    }
    outcome.dpi = dpi;
    const render::TwipsPerPixel printerTpp = render::twipsPerPixelForDpi(dpi, dpi);
    if (progress) {
        ProgressSurface watched(*page, progress,
                                [] { return QDateTime::currentMSecsSinceEpoch(); });
        try {
            outcome.page = printPage(watched, slots, screen, printerTpp, screenPicture);
        } catch (...) {
            // A stopped print sends nothing: its spool file goes with the folder.
            page.reset();
            if (spooled) printer.setOutputFileName(QString());
            throw;
        }
    } else {
        outcome.page = printPage(*page, slots, screen, printerTpp, screenPicture);
    }
    // A printer without a spool file sends what it has when its document ends: the last
    // moment to stop it is before.
    if (handOver && !spooled) {
        try {
            handOver();
        } catch (...) {
            page.reset();
            throw;
        }
    }
    const bool finished = page->finish() && (!toFile || toFile->commit());
    if (spooled) printer.setOutputFileName(QString());
    if (!finished) {
        outcome.message =
            language::text(model::text::kPrinterFinishText).arg(spooled ? queue : shownName);
        return outcome;
    }
    if (spooled) {
        if (handOver) handOver();
        QProcess send;
        send.start(lp, {QStringLiteral("-d"), queue, QStringLiteral("-t"), jobName,
                        QStringLiteral("-n"), QString::number(std::max(1, copies)),
                        QStringLiteral("-o"), QStringLiteral("media=A4"), spoolFile});
        if (!send.waitForFinished(60000) || send.exitStatus() != QProcess::NormalExit ||
            send.exitCode() != 0) {
            outcome.message = language::text(model::text::kPrinterFinishText).arg(queue);
            return outcome;
        }
    }
    outcome.printed = true;
    return outcome;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // The caller must check for null before passing the printer to printOn, which takes a
    // reference.
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace karvo::output
