// SPDX-License-Identifier: MIT
// karvo._karvo: the drawing engine of karvo-render for Python, without a process or a file
// between them. The classes that users see are karvo/__init__.py's; this module reads and checks
// the data files' values with the program's readers and draws pages into bytes or files.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QString>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "japanese/cp932.h"
#include "language/language.h"
#include "model/format_data.h"
#include "model/list_reader.h"
#include "model/messages.h"
#include "model/numeric_data.h"
#include "model/source.h"
#include "model/text_file.h"
#include "output/page_files.h"
#include "python/qt_zlib.h"
#include "render/page_run.h"
#include "render/page_scale.h"

namespace py = pybind11;

namespace {

using namespace karvo;

// The value lines of a format data file and their fields, in file order: 'f' a 32-bit float,
// 'i' a 16-bit integer, 's' a label's text. The names are the keys of the program's messages.
struct Field {
    const char* name;
    char kind;
};
struct ValueLine {
    int line;
    std::vector<Field> fields;
};

const std::vector<ValueLine>& valueLines() {
    static const std::vector<ValueLine> lines = {
        {4,
         {{"Lx", 'f'},
          {"Ly", 'f'},
          {"Lz", 'f'},
          {"OffX", 'f'},
          {"OffY", 'f'},
          {"CmtSize", 'f'},
          {"FNT", 'i'}}},
        {6, {{"FXD", 'f'}, {"FYD", 'f'}, {"LWD", 'i'}, {"IPL", 'i'}, {"LDR", 'i'}}},
        {9, {{"XNumSize", 'f'}, {"XND", 'i'}, {"XMN", 'f'}, {"XMX", 'f'}}},
        {11, {{"YNumSize", 'f'}, {"YND", 'i'}, {"YMN", 'f'}, {"YMX", 'f'}}},
        {13, {{"ZNumSize", 'f'}, {"ZND", 'i'}, {"ZMN", 'f'}, {"ZMX", 'f'}}},
        {16, {{"XLabSize", 'f'}, {"XLabel", 's'}}},
        {18, {{"YLabSize", 'f'}, {"YLabel", 's'}}},
        {20, {{"ZLabSize", 'f'}, {"ZLabel", 's'}}},
    };
    return lines;
}

// The layout of the value lines for karvo/__init__.py: (line, ((name, kind), ...)), ...
py::list formatLayout() {
    py::list out;
    for (const ValueLine& v : valueLines()) {
        py::list fields;
        for (const Field& f : v.fields)
            fields.append(py::make_tuple(f.name, std::string(1, f.kind)));
        out.append(py::make_tuple(v.line, py::tuple(fields)));
    }
    return out;
}

// The values of a format data file as written, before the program's checks replace any, read
// by the reader's own rules and in its order: a file that the reader stops on gives its text.
// Returns (values by name, the lines 1 to 20 are UTF-8, None) or (None, False, the stop's text).
py::tuple parseFormat(const py::bytes& data) {
    const std::string bytes = data;
    const std::string_view head = model::leadingLines(bytes, 20);
    const std::vector<std::string> lines = model::splitLines(model::decodeText(head));
    const bool utf8 = model::isValidUtf8(head);
    py::dict values;
    for (const ValueLine& v : valueLines()) {
        if (static_cast<std::size_t>(v.line) > lines.size())
            return py::make_tuple(py::none(), utf8, std::string(model::text::kFormatShort));
        model::ValueCursor cursor(lines[static_cast<std::size_t>(v.line - 1)]);
        for (const Field& f : v.fields) {
            if (f.kind == 's') {
                values[f.name] = cursor.nextText().value_or(std::string());
                continue;
            }
            const std::string_view token = cursor.nextToken();
            if (f.kind == 'f') {
                const auto value = model::parseSingle(token);
                if (!value)
                    return py::make_tuple(py::none(), utf8,
                                          model::text::formatBadValue(v.line, f.name));
                values[f.name] = static_cast<double>(*value);
            } else {
                const auto value = model::parseInteger(token);
                if (!value)
                    return py::make_tuple(py::none(), utf8,
                                          model::text::formatBadValue(v.line, f.name));
                values[f.name] = static_cast<int>(*value);
            }
        }
    }
    return py::make_tuple(values, utf8, py::none());
}

// The language of the module's messages: the user's, as karvo-render speaks it.
const language::Translation& userTranslation() {
    static const language::Translation translation(language::userLanguage());
    return translation;
}

// The program's reading of a format data file: (read to its end, the messages of its checks
// in order, the stop's text or "").
py::tuple checkFormat(const py::bytes& data) {
    const std::string bytes = data;
    std::vector<std::string> messages;
    const model::FormatReadResult r =
        model::readFormatBytes(bytes, [&](std::string_view text, std::string_view) {
            messages.push_back(userTranslation().translatedText(std::string(text)));
        });
    return py::make_tuple(r.ok, messages, r.fatal);
}

// The shortest text of `f` that a data file's reader reads as that same single (the sign of a
// zero included): the shortest single's digits, or the double's exact digits where reading
// those through a double would round the other way.
std::string singleText(float f) {
    std::array<char, 64> buffer{};
    const auto shortest = std::to_chars(buffer.data(), buffer.data() + buffer.size(), f);
    std::string text(buffer.data(), shortest.ptr);
    const auto back = model::parseSingle(text);
    if (back && std::bit_cast<std::uint32_t>(*back) == std::bit_cast<std::uint32_t>(f)) return text;
    const auto exact =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(f));
    return {buffer.data(), exact.ptr};
}

// The text of a numeric data file for `heights` (YN rows of XN values): "XN YN", then one line
// of XN heights per Y index, each as singleText writes it, lines ended by CR LF.
py::bytes numericText(
    const py::array_t<float, py::array::c_style | py::array::forcecast>& heights) {
    if (heights.ndim() != 2) throw py::value_error("heights must be two-dimensional");
    const auto rows = heights.shape(0);
    const auto columns = heights.shape(1);
    std::string out = std::to_string(columns) + " " + std::to_string(rows) + "\r\n";
    const auto view = heights.unchecked<2>();
    for (py::ssize_t j = 0; j < rows; ++j) {
        for (py::ssize_t i = 0; i < columns; ++i) {
            if (i > 0) out += ' ';
            out += singleText(view(j, i));
        }
        out += "\r\n";
    }
    return py::bytes(out);
}

std::shared_ptr<model::GraphData> gridOf(
    const py::array_t<float, py::array::c_style | py::array::forcecast>& heights) {
    if (heights.ndim() != 2) throw py::value_error("heights must be two-dimensional");
    auto grid = std::make_shared<model::GraphData>();
    grid->YN = static_cast<std::int16_t>(heights.shape(0));
    grid->XN = static_cast<std::int16_t>(heights.shape(1));
    grid->ZGrid.assign(heights.data(), heights.data() + heights.size());
    return grid;
}

// The text of a numeric stop.
std::string stopText(model::NumericStop stop) {
    switch (stop) {
        case model::NumericStop::BadCount:
            return std::string(model::text::kBadCount);
        case model::NumericStop::DigitLimit:
            return std::string(model::text::kDigitLimit);
        case model::NumericStop::BadData:
            return std::string(model::text::kBadData);
        case model::NumericStop::FlatRange:
            return std::string(model::text::kFlatRange);
        case model::NumericStop::None:
            break;
    }
    return {};
}

model::NumericChecks checksOf(int znd, bool autoRange) {
    model::NumericChecks checks;
    checks.ZND = znd;
    checks.autoRange = autoRange;
    return checks;
}

// The program's checks of a grid of heights with a format's ZND and range: the stop's text and
// its detail, or two empty texts when the graph is drawn.
std::pair<std::string, std::string> checkHeights(
    const py::array_t<float, py::array::c_style | py::array::forcecast>& heights, int znd,
    bool autoRange) {
    const auto source = model::Source::heights(gridOf(heights));
    py::gil_scoped_release unlocked;
    const model::NumericReadResult r = model::readNumeric(source, checksOf(znd, autoRange));
    return {stopText(r.stop), r.detail};
}

// A numeric data file's bytes read as the program reads them with a format's ZND and range:
// (the heights as YN rows of XN, "", "") or (None, the stop's text, its detail).
py::tuple readNumeric(const py::bytes& data, int znd, bool autoRange) {
    model::NumericReadResult r;
    {
        const auto source = model::Source::bytes(std::string(data));
        py::gil_scoped_release unlocked;
        r = model::readNumeric(source, checksOf(znd, autoRange));
    }
    if (r.stop != model::NumericStop::None)
        return py::make_tuple(py::none(), stopText(r.stop), r.detail);
    py::array_t<float> heights(
        {static_cast<py::ssize_t>(r.data.YN), static_cast<py::ssize_t>(r.data.XN)});
    std::memcpy(heights.mutable_data(), r.data.ZGrid.data(), r.data.ZGrid.size() * sizeof(float));
    return py::make_tuple(heights, std::string(), std::string());
}

py::bytes encodeCp932(const std::string& text) {
    const auto bytes = japanese::encodeCp932(text);
    if (!bytes) throw py::value_error("this system cannot write CP932 text");
    return py::bytes(*bytes);
}

// The run's messages as karvo.Message takes them: (title, text, detail). The screen's boxes as
// they are; what the silent targets note and what a page hides with an empty title, the slot
// named in the detail, as karvo-render writes them to standard error.
class CollectedMessages : public render::MessageSink {
  public:
    void show(const model::Message& message) override {
        const model::Message m = userTranslation().translated(message);
        m_messages.emplace_back(m.title, m.text, m.detail);
    }
    // As karvo-render notes it: the screen's text, and its detail after the slot not drawn.
    void graphSkipped(int slot, const model::Message& m) override {
        std::string detail =
            std::string("slot ") + static_cast<char>('A' + slot - 1) + " was not drawn";
        if (!m.detail.empty()) detail += "; " + m.detail;
        m_messages.emplace_back("", userTranslation().translatedText(m.text), std::move(detail));
    }
    void commentsSkipped(int slot, const model::Message& m) override {
        std::string detail = std::string("the comments of slot ") +
                             static_cast<char>('A' + slot - 1) + " were not drawn whole";
        if (!m.detail.empty()) detail += "; " + m.detail;
        m_messages.emplace_back("", m.text, std::move(detail));
    }
    // What a drawn page hides (heights beyond the frame), on every target.
    void pageNote(int, const std::string& note, const std::string& detail) override {
        m_messages.emplace_back("", note, detail);
    }
    std::vector<std::tuple<std::string, std::string, std::string>> m_messages;
};

// Thrown from between two slots when Python has a signal to handle (Ctrl-C).
struct Interrupted {};

// One run at a time in the process: the toolkit's fonts and the engine's shared workers serve
// one page after another.
std::mutex& drawingLock() {
    static std::mutex lock;
    return lock;
}

// The application object that Qt's fonts need, made once on the first drawing thread. A
// process that has one (a Qt program embedding Python) keeps its own; the others get one of
// the offscreen platform, unless their environment names another.
std::optional<std::string> ensureApplication() {
    static int argc = 1;
    static char name[] = "karvo";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        // As in karvo-render: the PDF engine writes its fonts in the order of a hash, which a
        // fixed seed keeps the same from run to run and the same as karvo-render's.
        QHashSeed::setDeterministicGlobalSeed();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // As in karvo-render: Qt's notes about its environment (no XDG_RUNTIME_DIR, say) are
        // dropped, its errors go to standard error.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "karvo: %s\n", text.toLocal8Bit().constData());
        });
        // Kept for the life of the process: taking Qt down while Python ends gains nothing.
        static QGuiApplication* const application = new QGuiApplication(argc, argv);
        static_cast<void>(application);
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return "the process has a Qt application without fonts (QCoreApplication)";
    static const bool programZlib = python::useProgramZlibInQt();
    static_cast<void>(programZlib);
    return std::nullopt;
}

struct DrawOptions {
    std::string kind;
    bool printer = false;
    int screenDpi = 96;
    int printerDpi = 600;
    std::string lines;  // empty: the kind's own (output::defaultLines)
    std::optional<std::array<float, 4>> selection;
};

// The slots as the drawing run takes them: six entries of None or (format bytes, heights or
// None, comment bytes or None, the names of the three files that the messages give).
render::PageSlots slotsOf(const py::list& slots) {
    render::PageSlots out;
    if (slots.size() != 6) throw py::value_error("a page has six slots");
    for (std::size_t i = 0; i < 6; ++i) {
        if (slots[i].is_none()) continue;
        const auto slot = slots[i].cast<py::tuple>();
        const auto names = slot[3].cast<std::array<std::string, 3>>();
        out[i].format = model::Source::bytes(slot[0].cast<std::string>(), names[0]);
        if (!slot[1].is_none())
            out[i].numeric = model::Source::heights(
                gridOf(
                    slot[1].cast<py::array_t<float, py::array::c_style | py::array::forcecast>>()),
                names[1]);
        if (!slot[2].is_none())
            out[i].comment = model::Source::bytes(slot[2].cast<std::string>(), names[2]);
    }
    return out;
}

output::PageFileOptions pageOptions(const DrawOptions& o) {
    output::PageFileOptions page;
    const auto kind = output::pageFileKindOf("page." + o.kind);
    if (!kind || o.kind.find('.') != std::string::npos)
        throw py::value_error("the kind of page is png, pdf, wmf or svg, not " + o.kind);
    page.kind = *kind;
    page.printerPicture = o.printer;
    if (o.printer && page.kind != output::PageFileKind::Png)
        throw py::value_error("only a png is drawn for the printer target besides the pdf");
    if (o.screenDpi < 24 || o.screenDpi > 600)
        throw py::value_error("the screen's dpi must be a whole number from 24 to 600");
    const int printerHigh = o.printer ? 1200 : 2400;
    if (o.printerDpi < 24 || o.printerDpi > printerHigh)
        throw py::value_error("the printer's dpi must be a whole number from 24 to " +
                              std::to_string(printerHigh));
    page.screen = render::twipsPerPixelForDpi(o.screenDpi, o.screenDpi);
    page.printerDpi = o.printerDpi;
    if (o.lines.empty())
        page.lines = output::defaultLines(page.kind);
    else if (o.lines == "painted")
        page.lines = render::LineMode::Painted;
    else if (o.lines == "visible")
        page.lines = render::LineMode::Visible;
    else
        throw py::value_error("lines is 'painted' or 'visible', not '" + o.lines + "'");
    if (o.selection) {
        // As karvo-render's --selection: a PNG is the page picture cut to it, a WMF or SVG
        // records its window, a PDF is always the whole printed page.
        if (page.kind == output::PageFileKind::Pdf)
            throw py::value_error(
                "a selection does not cut a pdf, which is the whole printed page; cut the page "
                "with png, wmf or svg");
        const auto& s = *o.selection;
        page.selection = {s[0], s[1], s[2], s[3]};
        if (!render::metaWindowFits(page.selection))
            throw py::value_error(
                "the selection must lie within 578 mm of the page's top left corner");
        page.pictureOfSelection = page.kind == output::PageFileKind::Png;
    }
    return page;
}

// Draws the page of `slots` into bytes (`path` empty) or into the file at `path`, with the
// GIL released, checking for Python's signals between slots. Returns (the bytes, the messages,
// the reason no page was made or None).
py::tuple draw(const py::list& slotList, const std::string& path, const DrawOptions& options) {
    const render::PageSlots slots = slotsOf(slotList);
    output::PageFileOptions page = pageOptions(options);
    page.beforeSlot = [](int, const render::SlotFiles&) {
        const py::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() != 0) throw Interrupted{};
    };
    CollectedMessages messages;
    std::string bytes;
    std::optional<std::string> error;
    bool interrupted = false;
    {
        py::gil_scoped_release unlocked;
        const std::lock_guard lock(drawingLock());
        error = ensureApplication();
        if (!error) {
            try {
                error = path.empty() ? output::drawPageBytes(bytes, slots, page, &messages)
                                     : output::writePageFile(path, slots, page, &messages);
            } catch (const Interrupted&) {
                interrupted = true;
            }
        }
    }
    if (interrupted) throw py::error_already_set();
    py::object reason = error ? py::object(py::str(*error)) : py::object(py::none());
    return py::make_tuple(py::bytes(bytes), messages.m_messages, reason);
}

}  // namespace

PYBIND11_MODULE(_karvo, m) {
    m.doc() = "The drawing engine of karvo-render; use the classes of the karvo package.";
    m.def("format_layout", &formatLayout,
          "The value lines of a format data file and their fields.");
    m.def("parse_format", &parseFormat, py::arg("data"),
          "The values of a format data file as written: (values, utf8, None) or "
          "(None, utf8, the text of the reader's stop).");
    m.def("check_format", &checkFormat, py::arg("data"),
          "The program's reading of a format data file: (ok, messages, fatal text).");
    m.def(
        "single_text", [](double value) { return singleText(static_cast<float>(value)); },
        py::arg("value"),
        "The shortest text that the data files' reader reads as this value in single precision.");
    m.def("numeric_text", &numericText, py::arg("heights"),
          "The numeric data file of a grid of heights (rows of Y, X running fastest).");
    m.def("check_heights", &checkHeights, py::arg("heights"), py::arg("znd"), py::arg("auto_range"),
          "The program's checks of a grid: the text of the graph's stop, or ''.");
    m.def("read_numeric", &readNumeric, py::arg("data"), py::arg("znd"), py::arg("auto_range"),
          "A numeric data file read as the program reads it: (heights, '') or (None, stop text).");
    m.def(
        "program_zlib", [] { return python::useProgramZlibInQt(); },
        "Points Qt's zlib calls at the program's, as karvo-render's; True when they reach them.");
    m.def("encode_cp932", &encodeCp932, py::arg("text"),
          "Text in CP932, as the program writes it.");
    m.def(
        "draw",
        [](const py::list& slots, const std::string& path, const std::string& kind, bool printer,
           int screenDpi, int printerDpi, const std::string& lines,
           const std::optional<std::array<float, 4>>& selection) {
            DrawOptions o;
            o.kind = kind;
            o.printer = printer;
            o.screenDpi = screenDpi;
            o.printerDpi = printerDpi;
            o.lines = lines;
            o.selection = selection;
            return draw(slots, path, o);
        },
        py::arg("slots"), py::arg("path"), py::arg("kind"), py::arg("printer"),
        py::arg("screen_dpi"), py::arg("printer_dpi"), py::arg("lines"), py::arg("selection"),
        "Draws a page into bytes (path '') or a file: (bytes, messages, error or None).");
}
