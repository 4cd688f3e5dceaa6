// SPDX-License-Identifier: MIT
// The canvas window's print run: the page drawn again on a printer (the default one, or a PDF
// file in the tests) at the printer's own resolution, as one page and without a dialog.
#pragma once

#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>

#include "output/page_jobs.h"

namespace karvo::output {

/// What a print run did.
struct PrintOutcome {
    bool printed = false;
    /// Why nothing was printed, for the message box; empty when printed.
    QString message;
    /// The printer's resolution the page was drawn at (dots per inch), 0 when not started.
    int dpi = 0;
    render::PageResult page;
};

/// The name of a print job: "KARVO - " and the file name of the page's first format file,
/// "KARVO" for a page without one.
[[nodiscard]] QString printJobName(const render::PageSlots& slots);
inline const QString kJobName = QStringLiteral("KARVO");

/// Prints the page on `printer` (made with QPrinter::HighResolution) at the resolution the
/// printer reports: A4 portrait from the page's corner, the slots A..F whose format box is
/// not empty. Printer fonts are fitted to their width on `screenPicture`, the page picture of
/// a screen with `screen` twips per pixel. The job is named printJobName. `progress`, when
/// given, is called at short intervals while the page is drawn; when it throws, nothing
/// reaches the printer and the exception goes on to the caller. With `progress`, a printer of
/// the system (a CUPS queue) gets the page as a PDF file drawn first and then handed over by
/// `lp` with the job's name and copies, so that a stopped print leaves no job. `handOver`, when
/// given, is called once the page is drawn, just before it goes to the printer (before the
/// spool file goes to the queue, or before a printer without one ends its document); when it
/// throws, nothing reaches the printer and the exception goes on to the caller.
[[nodiscard]] PrintOutcome printOn(QPrinter& printer, const render::PageSlots& slots,
                                   render::TwipsPerPixel screen,
                                   surface::DrawSurface& screenPicture,
                                   const std::function<void()>& progress = {},
                                   const std::function<void()>& handOver = {});

/// The platform's default printer, made with QPrinter::HighResolution; none when no printer
/// is set up.
[[nodiscard]] std::unique_ptr<QPrinter> defaultPrinter();

}  // namespace karvo::output
