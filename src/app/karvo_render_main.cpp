// SPDX-License-Identifier: MIT
// karvo-render: draws a page of graphs without windows, for scripts and tests: the screen
// target to PNG, the printer target to PDF, the metafile target to WMF or SVG.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/file_replacement.h"
#include "language/language.h"
#include "model/format_template.h"
#include "model/memory_shortage.h"
#include "output/page_files.h"
#include "render/page_run.h"
#include "render/page_scale.h"
#include "render/read_ahead.h"

namespace {

using namespace karvo;

constexpr std::string_view kUsage =
    R"(usage: karvo-render [options] -o OUTPUT SLOT=FORMAT[,NUMERIC[,COMMENT]] ...
       karvo-render --template > FORMAT

Draws one A4 page of up to six graphs, as KARVO's drawing run does, without windows.

  SLOT      a letter A to F: the graph slot. A is the top left, B the top right, C and D the
            second row, E and F the third. Slots not named stay empty; at least one slot
            must be named (A= names slot A and leaves it empty: a blank page).
  FORMAT    the slot's format data file: 20 lines of text, whose lines 4, 6, 9, 11, 13,
            16, 18 and 20 hold the values (box size and place, angles, line width,
            smoothing, mesh order, decimals and ranges of the axes, character sizes,
            labels) and whose other lines are free.
  NUMERIC   the slot's numeric data file, optional: XN and YN, then XN x YN heights with
            the X index running fastest, separated by blanks, commas or line ends.
  COMMENT   the slot's comment data file, optional: text written under the graph.
            An empty field leaves that box empty: B=f.dat,,c.txt draws the frame of f.dat
            with the comments of c.txt. Paths may not contain commas.
            Any of the files may be "-", standard input (one file of the run at most), or
            a pipe: a FIFO, /dev/stdin or a shell's process substitution such as
            <(python3 make_grid.py). Each is read once, whole, in slot order (A's format,
            numeric and comment file, then B's, ...), before anything is drawn.

  -o OUTPUT the file to write, "-" for standard output; its extension chooses what is
            drawn:
              .png  the page picture of the screen (the screen target)
              .pdf  the printed page (the printer target)
              .wmf  the metafile (a placeable Windows Metafile, the metafile target)
              .svg  the same metafile recording as SVG
            The page is written beside OUTPUT and takes its place only when complete: a
            run that fails, or is ended by a signal, leaves the old file as it was. A link
            keeps pointing at its target, which gets the page; a FIFO or device is written
            into directly (a FIFO must have a reader when the run starts).
  --format png|pdf|wmf|svg
            what is drawn, for an OUTPUT whose name does not say it (such as "-"); it must
            agree with an extension that does.
  --target screen|printer|metafile
            the target to draw for; it must suit OUTPUT's extension. A .png may also be
            drawn for the printer target, at the printer's resolution (at most 1200 dpi).
  --selection X1,Y1,X2,Y2
            the two corners of the selected rectangle in page millimetres, as dragged on
            the canvas window: a .wmf or .svg records only that window, a .png is the
            page picture cut to it (as the window's "PNG as shown"). A rectangle without
            area, or none, is the whole page. A .pdf is always the whole printed page:
            --selection with it is refused.
  --lines painted|visible
            how the meshes are drawn: painted hides each farther line under the white
            polygon of the nearer one, as the program paints; visible draws only the
            pieces of the lines that are seen, which looks the same and makes vector pages
            far smaller. The default is visible for .pdf and .svg (as the window's save
            does) and painted for .png and .wmf (as the screen, the clipboard and the
            printer draw).
  --screen-dpi N    the screen's resolution, 24 to 600 (default 96)
  --printer-dpi N   the printer's resolution, 24 to 2400 (default 600)
  --version         the program's name and version
  --template        writes a format data file to standard output and ends: the values of
                    the example's first graph, each named on the free line above it, in
                    English (with its Japanese name). A start for one's own graph:
                      karvo-render --template > mine.dat
                      karvo-render -o mine.png A=mine.dat,mine_z.dat
  -h, --help        this text

The screen target shows the program's messages: each goes to standard error as one line
"[TITLE] TEXT" ("[]" for an empty title), in the order the program shows them, followed by
a line that begins with two spaces and says, in English, what to fix: the slot, the file,
the line and value where the reading stopped and what stood there. For example:
  [ 1st Graph Data Error] データが不正です。ファイルを見直して下さい。描画を中断します。
    slot A, numeric file hill_z.dat: the file ends after 98 of 100 heights (XN = 10, YN = 10)
The printer and metafile targets show no messages; a graph they cannot draw is noted on
standard error, with the same detail line. Every target notes, with a detail line, heights
that lie outside a slot's fixed Z range (ZMN < ZMX), which the page draws beyond the frame,
over the labels and comments, as the program draws them:
  karvo-render: slot A: 1 234 of 40 000 heights lie outside ZMN..ZMX and are drawn beyond
  the frame

Exit status: 0 the page was written with no message, 1 the page was written with messages or
notes, 2 no page was written (bad arguments, an output that cannot be written).

The three files, value by value, with pictures: files.md, installed beside the manual
karvo.txt (share/karvo under the install prefix); the manual page: man karvo-render.
)";

using output::PageFileKind;

// The end of a run that memory, or the threads it could not start, cut short.
constexpr std::string_view kNoMemory = "there is not enough memory for the page";

// The address space that the font database's start needs, with room to spare: fontconfig
// reading its caches took under 1 MiB at its peak with Debian's fonts (it dies, not fails,
// when an allocation of its own fails, so it only starts with this room left).
constexpr std::size_t kFontDatabaseRoom = std::size_t{16} << 20;

// A build with the address sanitizer checks for leaks when the process ends normally.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

/// The target named by --target.
enum class TargetKind { Screen, Printer, Metafile };

struct Options {
    std::optional<TargetKind> target;
    std::optional<PageFileKind> format;
    render::Selection selection;
    bool selectionGiven = false;
    int screenDpi = 96;
    int printerDpi = 600;
    /// --lines; none: visible for .pdf and .svg, painted for the others.
    std::optional<render::LineMode> lines;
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
    // Decimal numbers, as the canvas's millimetres are: a number too small for a float
    // (1e-45) is that small number, and a hexadecimal one (0x10) is none.
    for (std::size_t i = 0; ok && i < 4; ++i) {
        std::string_view text = parts[i];
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
            text.remove_suffix(1);
        if (text.starts_with('+')) text.remove_prefix(1);
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        ok = !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
             std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max();
        v[i] = static_cast<float>(value);
    }
    if (!ok) usageError("--selection takes four numbers X1,Y1,X2,Y2 in millimetres: " + text);
    const render::Selection selection{v[0], v[1], v[2], v[3]};
    if (!render::metaWindowFits(selection))
        usageError("--selection must lie within 578 mm of the page's top left corner: " + text);
    return selection;
}

Options parseArguments(int argc, char** argv) {
    Options o;
    bool named[6] = {};
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--template") {
            std::cout << model::kFormatTemplate;
            std::cout.flush();
            std::exit(std::cout ? 0 : 2);
        } else if (arg == "--version") {
            std::cout << "karvo-render " KARVO_VERSION "\n";
            std::exit(0);
        } else if (arg == "-o") {
            if (outputGiven) usageError("-o is given twice");
            outputGiven = true;
            o.output = value();
            if (o.output.empty()) usageError("-o needs a file name");
        } else if (arg == "--format") {
            const std::string f = value();
            o.format = output::pageFileKindOf("page." + f);
            if (!o.format || f.find('.') != std::string::npos)
                usageError("--format is png, pdf, wmf or svg, not " + f);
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
        } else if (arg == "--lines") {
            const std::string l = value();
            if (l == "painted")
                o.lines = render::LineMode::Painted;
            else if (l == "visible")
                o.lines = render::LineMode::Visible;
            else
                usageError("--lines is painted or visible, not " + l);
        } else if (arg == "--selection") {
            o.selection = parseSelection(value());
            o.selectionGiven = true;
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
            files.format = model::Source::file(fields[0]);
            if (fields.size() > 1) files.numeric = model::Source::file(fields[1]);
            if (fields.size() > 2) files.comment = model::Source::file(fields[2]);
        } else if (!arg.empty() && arg[0] == '-') {
            usageError("unknown option " + arg);
        } else {
            usageError("not a slot argument (SLOT=FORMAT[,NUMERIC[,COMMENT]], SLOT A to F): " +
                       arg);
        }
    }
    if (o.output.empty()) usageError("no output file: give -o OUTPUT");
    int standardInputs = 0;
    for (const render::SlotFiles& files : o.slots)
        for (const model::Source* file : {&files.format, &files.numeric, &files.comment})
            standardInputs += file->path() == "-";
    if (standardInputs > 1)
        usageError(
            "\"-\" (standard input) may stand for one file of the run only: it is read "
            "once");
    if (std::none_of(named, named + 6, [](bool n) { return n; }))
        usageError("no slot: name at least one, such as A=FORMAT,NUMERIC");
    return o;
}

PageFileKind formatOf(const Options& o) {
    const std::optional<PageFileKind> named =
        o.output == "-" ? std::nullopt : output::pageFileKindOf(o.output);
    if (o.format && named && *o.format != *named)
        usageError("--format does not agree with the output's extension: " + o.output);
    if (o.format) return *o.format;
    if (named) return *named;
    if (o.output == "-") usageError("standard output needs --format png, pdf, wmf or svg");
    usageError("the output's extension must be .png, .pdf, .wmf or .svg: " + o.output);
}

TargetKind targetFor(PageFileKind format, std::optional<TargetKind> asked) {
    const TargetKind natural = format == PageFileKind::Png   ? TargetKind::Screen
                               : format == PageFileKind::Pdf ? TargetKind::Printer
                                                             : TargetKind::Metafile;
    if (!asked || *asked == natural) return natural;
    if (format == PageFileKind::Png && *asked == TargetKind::Printer) return *asked;
    usageError("this target cannot be written to this kind of output file");
}

// Writes the screen target's messages as the program shows them, and the notes of the
// other targets.
class StderrMessages : public render::MessageSink {
  public:
    void show(const model::Message& m) override {
        const model::Message shown = language::translated(m);
        std::cerr << '[' << shown.title << "] " << shown.text << '\n';
        if (!shown.detail.empty()) std::cerr << "  " << shown.detail << '\n';
        m_any = true;
    }
    void graphSkipped(int slot, const model::Message& m) override {
        std::cerr << "karvo-render: slot " << static_cast<char>('A' + slot - 1)
                  << " was not drawn: " << language::translatedText(m.text) << '\n';
        if (!m.detail.empty()) std::cerr << "  " << m.detail << '\n';
        m_any = true;
    }
    void commentsSkipped(int slot, const model::Message& m) override {
        std::cerr << "karvo-render: the comments of slot " << static_cast<char>('A' + slot - 1)
                  << " were not drawn whole: " << m.text << '\n';
        if (!m.detail.empty()) std::cerr << "  " << m.detail << '\n';
        m_any = true;
    }
    void pageNote(int, const std::string& note, const std::string& detail) override {
        std::cerr << "karvo-render: " << note << '\n';
        if (!detail.empty()) std::cerr << "  " << detail << '\n';
        m_any = true;
    }
    [[nodiscard]] bool any() const { return m_any; }

  private:
    bool m_any = false;
};

int run(int argc, char** argv) {
    Options options = parseArguments(argc, argv);
    output::PageFileOptions page;
    page.kind = formatOf(options);
    page.printerPicture = targetFor(page.kind, options.target) == TargetKind::Printer &&
                          page.kind == PageFileKind::Png;
    if (page.printerPicture && options.printerDpi > 1200)
        usageError("a .png of the printer target takes at most 1200 dpi");
    page.screen = render::twipsPerPixelForDpi(options.screenDpi, options.screenDpi);
    page.printerDpi = options.printerDpi;
    if (options.selectionGiven && page.kind == PageFileKind::Pdf)
        usageError(
            "--selection does not cut a .pdf, which is the whole printed page; cut the "
            "page with a .png, .wmf or .svg");
    page.selection = options.selection;
    page.pictureOfSelection = page.kind == PageFileKind::Png && options.selectionGiven;
    page.lines = options.lines.value_or(output::defaultLines(page.kind));
    // Standard input and pipes are read once, whole, in slot order; every reading of the run
    // (the read-ahead's, the slot's own) reads their copies.
    render::readStreamsOnce(options.slots, true);
    // Under a limit of address space, fontconfig, which does not survive running out of
    // memory, is started alone and only with room for it; otherwise the first slots'
    // heights are read while the toolkit and its fonts start.
    const bool limited = model::addressSpaceLeft().has_value();
    std::optional<render::NumericReadAhead> readAhead;
    if (!limited) {
        readAhead.emplace(options.slots);
        page.readAhead = &*readAhead;
    }

    // The renderer never opens a window, whatever platform the environment names (a desktop
    // session sets one; xcb without a display or an unknown name would end the run), and
    // standard error carries only the program's own messages: Qt's notes about its
    // environment are dropped, its errors kept. Qt sees no argument of the command line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The run has no event loop: Qt's own event dispatcher serves as well as glib's, which
    // costs its start-up.
    qputenv("QT_NO_GLIB", "1");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "karvo-render: " << text.toStdString() << '\n';
    });
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // The messages are told in the user's language, as the windows tell them.
    language::Translation translation(language::userLanguage());
    translation.install();
    // A page with graphs draws text: the font database (fontconfig's whole configuration,
    // then the installed families) is made here, while the read-ahead reads the first slots'
    // heights. It is made on this thread, before any drawing: made on a thread of its own
    // while the page's first texts were measured, Qt's font matching crashed now and then
    // (QtFontFamily::matchesFamilyName). A page without graphs needs no fonts.
    const bool drawsText =
        std::any_of(options.slots.begin(), options.slots.end(), [](const render::SlotFiles& s) {
            return !s.format.empty() || !s.numeric.empty() || !s.comment.empty();
        });
    if (drawsText) {
        if (limited) {
            const std::optional<std::size_t> left = model::addressSpaceLeft();
            if (left && *left < kFontDatabaseRoom) throw std::bad_alloc();
        }
        static_cast<void>(QFontDatabase::hasFamily(QStringLiteral("IPAMincho")));
    }

    if (limited) {
        readAhead.emplace(options.slots);
        page.readAhead = &*readAhead;
    }

    StderrMessages messages;
    const auto error = output::writePageFile(options.output, options.slots, page, &messages);
    if (error)
        std::cerr << "karvo-render: cannot write " << options.output << ": " << *error << '\n';
    const int status = error ? 2 : messages.any() ? 1 : 0;
    // The page is written and closed: the process ends here without taking Qt down. Its
    // teardown costs more than a small page's drawing and does nothing that lasts (it reads
    // the whole font configuration only to free it when no text was drawn). A build that
    // checks for leaks takes everything down in order.
    if (!kLeakChecked) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A run ended by a signal takes the page file it was writing with it; a reader of
    // standard output that goes away makes a failed write, told as such.
    karvo::model::removeUnfinishedFilesOnSignals();
    karvo::model::prepareForMemoryShortage();
    // Qt's hashes are seeded per process, and the PDF engine writes its fonts in the order of
    // one: a fixed seed gives the same page the same bytes every run. No input of the program
    // is a key of Qt's hashes in numbers that a crafted seed would have to guard against.
    QHashSeed::setDeterministicGlobalSeed();
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const RunEnd& end) {
        return end.status;
    } catch (const std::bad_alloc&) {
        std::cerr << "karvo-render: " << kNoMemory << '\n';
        return 2;
    } catch (const std::system_error&) {
        std::cerr << "karvo-render: " << kNoMemory << '\n';
        return 2;
    }
}
