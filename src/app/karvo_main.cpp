// SPDX-License-Identifier: MIT
// karvo: the desktop program. The main window starts with its browsers in the folder the
// program was started from; the program ends with "終了" or when the main window is closed.
#include <QApplication>
#include <QDir>
#include <QHashFunctions>
#include <QIcon>
#include <cstdio>
#include <string_view>

#include "files/file_replacement.h"
#include "language/language.h"
#include "model/memory_shortage.h"
#include "store/follow_setting.h"
#include "store/size_setting.h"
#include "store/stock_files.h"
#include "ui/form1.h"
#include "ui/form4.h"

namespace {

constexpr std::string_view kUsage =
    R"(usage: karvo [--version] [--help] [Qt options]

Starts KARVO, which draws up to six 3-D surface graphs on an A4 page. The main window's three
file browsers start in the current folder; its slots A to F take a format data file, a
numeric data file and a comment data file each, and "%1" draws the page. The program's
manual is shown by its help button ("%2"), and man karvo tells the rest.

  --version   the program's name and version
  -h, --help  this text

Other arguments are the toolkit's (for instance -platform, -display); the program itself
takes none. karvo-render draws the same page without windows.
)";

}  // namespace

int main(int argc, char** argv) {
    // --version and --help are answered before the toolkit starts: they need no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            std::fputs("karvo " KARVO_VERSION "\n", stdout);
            return 0;
        }
        if (arg == "-h" || arg == "--help") {
            // The buttons as the windows name them in the user's language.
            const karvo::language::Translation language(karvo::language::userLanguage());
            const QByteArray usage =
                QString::fromUtf8(kUsage.data(), static_cast<qsizetype>(kUsage.size()))
                    .arg(language.text(karvo::ui::kDrawCaption),
                         language.text(karvo::ui::kHelpCaption))
                    .toUtf8();
            std::fwrite(usage.constData(), 1, static_cast<std::size_t>(usage.size()), stdout);
            return 0;
        }
    }
    // Ended by a signal while a file of its own is being written, the program takes that
    // file's unfinished copy with it.
    karvo::model::removeUnfinishedFilesOnSignals();
    // Running out of memory is a message box after which the windows go on.
    karvo::model::prepareForMemoryShortage();
    // Qt's hashes are seeded per process, and the PDF engine writes its fonts in the order of
    // one: a fixed seed gives the same page the same bytes every run. No input of the program
    // is a key of Qt's hashes in numbers that a crafted seed would have to guard against.
    QHashSeed::setDeterministicGlobalSeed();
    QApplication app(argc, argv);
    // Names the user's folder of the stock files: ~/.local/share/karvo.
    QApplication::setApplicationName(QStringLiteral("karvo"));
    // The desktop entry's name, which a Wayland compositor matches the windows to.
    QApplication::setDesktopFileName(QStringLiteral(KARVO_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("karvo"), QIcon(QStringLiteral(":/karvo.svg"))));
    // The program speaks the user's language (Japanese under a Japanese or the C locale), and
    // so do the toolkit's own buttons and dialogs (message box details, the print dialog).
    karvo::language::Translation translation(karvo::language::userLanguage());
    translation.install();
    // The hidden help and canvas windows must not end the program; the main window does.
    QApplication::setQuitOnLastWindowClosed(false);

    karvo::store::StockFiles stocks(karvo::store::StockFiles::defaultFolder());
    karvo::store::SizeSetting size;
    karvo::store::FollowSetting follow;
    karvo::ui::Form1Options options;
    options.follow = &follow;
    options.startFolder = QDir::currentPath();
    options.manualPlaces = karvo::ui::manualPlaces(QApplication::applicationDirPath());
    karvo::ui::Form1 form(stocks, size, options);
    // The program ends at once: exit() leaves the event loop without asking the windows first,
    // as quit() would (the canvas window answers a close by going back to the main window).
    QObject::connect(
        &form, &karvo::ui::Form1::exitRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
