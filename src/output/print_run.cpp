// The print run on a QPrinter: the default printer or a PDF file.
#include "output/print_run.h"

#include <QPrinterInfo>

#include "surface/qt_printer_surface.h"

namespace karvo::output {
namespace {

QString printerName(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                         : printer.printerName();
}

}  // namespace

PrintOutcome printOn(QPrinter& printer, const render::PageSlots& slots,
                     render::TwipsPerPixel screen, surface::DrawSurface& screenPicture) {
    PrintOutcome outcome;
    const int dpi = printer.resolution();
    surface::QtPrinterSurface::setUpPage(printer, dpi);
    auto page = surface::QtPrinterSurface::open(printer, nullptr);
    if (!page) {
        outcome.message = kPrinterStartText.arg(printerName(printer));
        return outcome;
    }
    outcome.dpi = dpi;
    const render::TwipsPerPixel printerTpp = render::twipsPerPixelForDpi(dpi, dpi);
    outcome.page = printPage(*page, slots, screen, printerTpp, screenPicture);
    if (!page->finish()) {
        outcome.message = kPrinterFinishText.arg(printerName(printer));
        return outcome;
    }
    outcome.printed = true;
    return outcome;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PrintOutcome printOnDefaultPrinter(const render::PageSlots& slots, render::TwipsPerPixel screen,
                                   surface::DrawSurface& screenPicture) {
    const std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        PrintOutcome outcome;
        outcome.message = kNoPrinterText;
        return outcome;
    }
    return printOn(*printer, slots, screen, screenPicture);
}

PrintOutcome printToPdf(const QString& path, int dpi, const render::PageSlots& slots,
                        render::TwipsPerPixel screen, surface::DrawSurface& screenPicture) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("KARVO"));
    printer.setResolution(dpi);
    return printOn(printer, slots, screen, screenPicture);
}

}  // namespace karvo::output
