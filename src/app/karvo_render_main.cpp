// karvo-render: draws a page of graphs without windows, for scripts and tests: the screen
// target to PNG, the printer target to PDF, the metafile target to WMF or SVG.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageWriter>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/page_jobs.h"
#include "render/page_run.h"
#include "surface/wmf_reader.h"
#include "surface/wmf_svg.h"

namespace {

using namespace karvo;

constexpr std::string_view kUsage =
    R"(usage: karvo-render [options] -o OUTPUT SLOT=FORMAT[,NUMERIC[,COMMENT]] ...

Draws one A4 page of up to six graphs, as KARVO's drawing run does, without windows.

  SLOT      a letter A to F: the graph slot. A is the top left, B the top right, C and D the
            second row, E and F the third. Slots not named stay empty.
  FORMAT    the slot's format data file; NUMERIC its numeric data file and COMMENT its
            comment data file, both optional. An empty field leaves that box empty:
            B=f.dat,,c.txt draws the frame of f.dat with the comments of c.txt.
            Paths may not contain commas.

  -o OUTPUT the file to write; its extension chooses what is drawn:
              .png  the page picture of the screen (the screen target)
              .pdf  the printed page (the printer target)
              .wmf  the metafile (a placeable Windows Metafile, the metafile target)
              .svg  the same metafile recording as SVG
  --target screen|printer|metafile
            the target to draw for; it must suit OUTPUT's extension. A .png may also be
            drawn for the printer target, at the printer's resolution (at most 1200 dpi).
  --selection X1,Y1,X2,Y2
            metafile target: the two corners of the selected rectangle in page
            millimetres, as dragged on the canvas window; a rectangle without area, or
            none, records the whole page.
  --screen-dpi N    the screen's resolution, 24 to 600 (default 96)
  --printer-dpi N   the printer's resolution, 24 to 2400 (default 600)
  -h, --help        this text

The screen target shows the program's messages: each goes to standard error as one line
"[TITLE] TEXT" ("[]" for an empty title), in the order the program shows them. The printer
and metafile targets show no messages; a graph they cannot draw is noted on standard error.

Exit status: 0 the page was written with no message, 1 the page was written with messages or
notes, 2 no page was written (bad arguments, an output that cannot be written).
)";

enum class Format { Png, Pdf, Wmf, Svg };

/// The target named by --target.
enum class TargetKind { Screen, Printer, Metafile };

struct Options {
    std::optional<TargetKind> target;
    render::Selection selection;
    int screenDpi = 96;
    int printerDpi = 600;
    std::string output;
    render::PageSlots slots;
};

// Ends the run with `status`: thrown up to main, so that the page, the printer and Qt are
// taken down in order before the process ends.
struct RunEnd {
    int status;
};

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "karvo-render: " << message << "\n(see karvo-render --help)\n";
    throw RunEnd{2};
}

int parseDpi(const std::string& text, int low, int high, const char* name) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used == text.size() && v >= low && v <= high) return v;
    } catch (const std::exception&) {
    }
    usageError(std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ": " + text);
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

render::Selection parseSelection(const std::string& text) {
    const auto parts = splitCommas(text);
    float v[4] = {};
    bool ok = parts.size() == 4;
    for (std::size_t i = 0; ok && i < 4; ++i) {
        try {
            std::size_t used = 0;
            v[i] = std::stof(parts[i], &used);
            ok = used == parts[i].size() && std::isfinite(v[i]);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) usageError("--selection takes four numbers X1,Y1,X2,Y2 in millimetres: " + text);
    return {v[0], v[1], v[2], v[3]};
}

Options parseArguments(int argc, char** argv) {
    Options o;
    bool named[6] = {};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "-o") {
            o.output = value();
        } else if (arg == "--target") {
            const std::string t = value();
            if (t == "screen")
                o.target = TargetKind::Screen;
            else if (t == "printer")
                o.target = TargetKind::Printer;
            else if (t == "metafile")
                o.target = TargetKind::Metafile;
            else
                usageError("--target is screen, printer or metafile, not " + t);
        } else if (arg == "--selection") {
            o.selection = parseSelection(value());
        } else if (arg == "--screen-dpi") {
            o.screenDpi = parseDpi(value(), 24, 600, "--screen-dpi");
        } else if (arg == "--printer-dpi") {
            o.printerDpi = parseDpi(value(), 24, 2400, "--printer-dpi");
        } else if (arg.size() >= 2 && arg[1] == '=' && arg[0] >= 'A' && arg[0] <= 'F') {
            const int slot = arg[0] - 'A';
            if (named[slot]) usageError(std::string("slot ") + arg[0] + " is named twice");
            named[slot] = true;
            const auto fields = splitCommas(arg.substr(2));
            if (fields.size() > 3) usageError("a slot takes at most three files: " + arg);
            auto& files = o.slots[static_cast<std::size_t>(slot)];
            files.format = fields[0];
            if (fields.size() > 1) files.numeric = fields[1];
            if (fields.size() > 2) files.comment = fields[2];
        } else if (!arg.empty() && arg[0] == '-') {
            usageError("unknown option " + arg);
        } else {
            usageError("not a slot argument (SLOT=FORMAT[,NUMERIC[,COMMENT]], SLOT A to F): " +
                       arg);
        }
    }
    if (o.output.empty()) usageError("no output file: give -o OUTPUT");
    return o;
}

Format formatOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return Format::Png;
    if (ext == ".pdf") return Format::Pdf;
    if (ext == ".wmf") return Format::Wmf;
    if (ext == ".svg") return Format::Svg;
    usageError("the output's extension must be .png, .pdf, .wmf or .svg: " + path);
}

TargetKind targetFor(Format format, std::optional<TargetKind> asked) {
    const TargetKind natural = format == Format::Png   ? TargetKind::Screen
                               : format == Format::Pdf ? TargetKind::Printer
                                                       : TargetKind::Metafile;
    if (!asked || *asked == natural) return natural;
    if (format == Format::Png && *asked == TargetKind::Printer) return *asked;
    usageError("this target cannot be written to this kind of output file");
}

// Writes the screen target's messages as the program shows them, and the notes of the
// other targets.
class StderrMessages : public render::MessageSink {
  public:
    void show(const model::Message& m) override {
        std::cerr << '[' << m.title << "] " << m.text << '\n';
        m_any = true;
    }
    void graphSkipped(int slot, std::string_view reason) override {
        std::cerr << "karvo-render: slot " << static_cast<char>('A' + slot - 1)
                  << " was not drawn: " << reason << '\n';
        m_any = true;
    }
    [[nodiscard]] bool any() const { return m_any; }

  private:
    bool m_any = false;
};

[[noreturn]] void outputError(const std::string& output, const std::string& why) {
    std::cerr << "karvo-render: cannot write " << output << ": " << why << '\n';
    throw RunEnd{2};
}

// Takes away what a failed run wrote to a file of its own; a device named as the output
// stays.
void removePartial(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
}

// Ends a run whose output file could not be written, without what it wrote.
[[noreturn]] void writeFailed(const std::string& path) {
    removePartial(path);
    outputError(path, "the file could not be written");
}

void writeBytes(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) writeFailed(path);
}

// Fails early, before any drawing, when the output cannot be created.
void checkWritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) outputError(path, "it is a folder");
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        outputError(path, "its folder does not exist");
}

int run(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    const Format format = formatOf(options.output);
    const TargetKind target = targetFor(format, options.target);
    checkWritable(options.output);

    // The renderer never opens a window, and standard error carries only the program's own
    // messages: Qt's notes about its environment are dropped, its errors kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "karvo-render: " << text.toStdString() << '\n';
    });
    QGuiApplication app(argc, argv);

    const auto screen = render::twipsPerPixelForDpi(options.screenDpi, options.screenDpi);
    const auto printer = render::twipsPerPixelForDpi(options.printerDpi, options.printerDpi);
    StderrMessages messages;
    const QString output = QString::fromStdString(options.output);

    // A page too large for the memory left (the metafile or SVG of millions of mesh points)
    // is not written; the run still ends with a clear error.
    try {
        if (format == Format::Png) {
            QImage image;
            if (target == TargetKind::Screen) {
                auto page = output::makeScreenPage(screen);
                output::drawScreenPage(page, options.slots, screen, &messages);
                image = page.picture->image().copy();
            } else {
                if (options.printerDpi > 1200)
                    usageError("a .png of the printer target takes at most 1200 dpi");
                surface::QtRasterSurface page(surface::pagePixelSize(printer.x, printer.y),
                                              options.printerDpi, options.printerDpi);
                // Printer fonts are fitted to their width on a screen picture; nothing is drawn
                // there.
                const auto screenPicture = output::makeScreenPicture(screen);
                output::printPage(page, options.slots, screen, printer, *screenPicture, &messages);
                image = page.image().copy();
            }
            // Encoded in memory first: the file is then written, and its failure told, here.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            if (!writer.write(image))
                outputError(options.output, writer.errorString().toStdString());
            writeBytes(options.output, png.constData(), static_cast<std::size_t>(png.size()));
        } else if (format == Format::Pdf) {
            QString error;
            auto page = surface::QtPrinterSurface::toPdf(output, options.printerDpi, &error);
            if (!page) outputError(options.output, error.toStdString());
            const auto screenPicture = output::makeScreenPicture(screen);
            output::printPage(*page, options.slots, screen, printer, *screenPicture, &messages);
            if (!page->finish(&error)) outputError(options.output, error.toStdString());
        } else {
            // Metafile text is measured on a screen picture, the virtual canvas of the windows.
            const auto measure = output::makeScreenPicture(screen);
            const auto metafile = output::recordMetafile(options.slots, options.selection, screen,
                                                         *measure, &messages);
            if (format == Format::Wmf) {
                writeBytes(options.output, metafile.wmf.data(), metafile.wmf.size());
            } else {
                // The SVG goes to the file as it is played: a large page's document is
                // several times the size of its metafile.
                std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
                try {
                    surface::writeSvg(metafile.wmf, [&](std::string_view piece) {
                        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                    });
                } catch (...) {
                    out.close();
                    removePartial(options.output);
                    throw;
                }
                out.close();
                if (!out) writeFailed(options.output);
            }
        }
    } catch (const std::bad_alloc&) {
        outputError(options.output, "there is not enough memory for the page");
    } catch (const surface::WmfError& e) {
        outputError(options.output, std::string("the metafile cannot be played: ") + e.what());
    }
    return messages.any() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const RunEnd& end) {
        return end.status;
    }
}
