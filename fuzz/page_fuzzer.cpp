// Fuzz target of a whole page: the input holds a format, a numeric and a comment file
// (separated by the byte 0x1E), drawn in slots A and D on the screen, the printer and the
// metafile targets. Nothing may escape the drawing run, every font must be restored, and the
// metafile must read back whole.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "output/page_jobs.h"
#include "render/page_run.h"
#include "render/page_scale.h"
#include "surface/wmf_reader.h"
#include "surface/wmf_svg.h"

namespace {

using karvo::fuzz::require;

class CountingSink final : public karvo::render::MessageSink {
  public:
    void show(const karvo::model::Message& m) override {
        require(!m.text.empty(), "a message has a text");
    }
    void graphSkipped(int slot, std::string_view reason) override {
        require(slot >= 1 && slot <= 6 && !reason.empty(),
                "a skipped graph names its slot and why");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parts = karvo::fuzz::splitParts(bytes, '\x1e', 3);
    using karvo::model::Source;
    // An empty part is an empty box.
    const auto source = [](std::string_view part) {
        return part.empty() ? Source() : Source::bytes(std::string(part));
    };
    const karvo::render::SlotFiles files{Source::bytes(std::string(parts[0])), source(parts[1]),
                                         source(parts[2])};
    karvo::render::PageSlots slots;
    slots[0] = files;
    slots[3] = files;

    const auto screen = karvo::render::twipsPerPixelForDpi(96, 96);
    const auto printer = karvo::render::twipsPerPixelForDpi(600, 600);
    CountingSink sink;

    karvo::fuzz::CheckingSurface picture, virtualCanvas;
    karvo::render::drawPage(slots,
                            karvo::render::screenTarget(screen, picture, &virtualCanvas, &sink));
    require(picture.balanced() && virtualCanvas.balanced(), "screen fonts restored");

    karvo::fuzz::CheckingSurface printerPage, screenPicture;
    karvo::output::printPage(printerPage, slots, screen, printer, screenPicture, &sink);
    require(printerPage.balanced() && screenPicture.balanced(), "printer fonts restored");

    karvo::fuzz::CheckingSurface measure;
    const auto metafile = karvo::output::recordMetafile(slots, {}, screen, measure, &sink);
    require(measure.balanced(), "measuring fonts restored");
    const auto wmf = karvo::surface::readWmf(metafile.wmf);
    require(wmf.records.size() >= 4, "the recording holds its window");
    (void)karvo::surface::wmfToSvg(metafile.wmf);
    return 0;
}
