// SPDX-License-Identifier: MIT
// The reasons of the writing of files in the program's own texts.
#include "ui/save_reasons.h"

#include <QStringList>
#include <optional>
#include <string>

#include "files/file_replacement.h"
#include "language/language.h"
#include "model/messages.h"
#include "output/page_files.h"

namespace karvo::ui {
namespace {

// The steps and reasons the writing of files says in English, and the program's texts of them.
struct OwnPhrase {
    std::string_view english;
    std::string_view text;
};
constexpr OwnPhrase kPhrases[] = {
    {model::kCreateBeside, model::text::kStepCreateBeside},
    {model::kNameBeside, model::text::kStepNameBeside},
    {model::kIsALink, model::text::kReasonFolderIsALink},
    {model::kIsNotAFolder, model::text::kReasonNotFolder},
    {model::kIsAFolder, model::text::kReasonIsAFolder},
    {model::kNoFolder, model::text::kReasonNoFolder},
    {model::kNoReader, model::text::kReasonNoReader},
    {output::kNoMemoryForPage, model::text::kReasonNoMemory},
    {output::kNoRoomForPdf, model::text::kReasonNoRoomForPdf},
    {output::kNoTemporaryRoom, model::text::kReasonNoTemporaryRoom},
};

std::string_view ownPhrase(std::string_view english) {
    for (const OwnPhrase& p : kPhrases)
        if (p.english == english) return p.text;
    return {};
}

// The errno value whose system text is `reason`; 0 for none. Linux's values lie below 256.
int systemError(std::string_view reason) {
    for (int error = 1; error < 256; ++error)
        if (model::systemReason(error) == reason) return error;
    return 0;
}

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program's text of `reason`, a reason of its own or the system's; none for another.
std::optional<QString> reasonLine(std::string_view reason, const TextLookup& text) {
    if (const std::string_view own = ownPhrase(reason); !own.empty()) return text(own);
    const int error = systemError(reason);
    if (error == 0) return std::nullopt;
    if (const std::string_view own = model::text::ownReason(error); !own.empty()) return text(own);
    return text(model::text::kReasonOfSystem).arg(fromView(reason));
}

}  // namespace

QString shownReason(std::string_view detail, const TextLookup& text) {
    constexpr std::string_view kColon = ": ";
    std::size_t cut = detail.rfind(kColon);
    const std::string_view reason =
        cut == std::string_view::npos ? detail : detail.substr(cut + kColon.size());
    const std::optional<QString> line = reasonLine(reason, text);
    // A reason the program does not know is kept whole, with what stands before it.
    if (!line) return fromView(detail);
    QStringList lines{*line};
    std::string_view head =
        cut == std::string_view::npos ? std::string_view() : detail.substr(0, cut);
    // The steps before the reason, from the last; what stands before them is kept whole.
    while (!head.empty()) {
        cut = head.rfind(kColon);
        const std::string_view step =
            cut == std::string_view::npos ? head : head.substr(cut + kColon.size());
        const std::string_view own = ownPhrase(step);
        if (own.empty()) break;
        lines.prepend(text(own));
        head = cut == std::string_view::npos ? std::string_view() : head.substr(0, cut);
    }
    if (!head.empty()) lines.prepend(fromView(head));
    return lines.join(QLatin1Char('\n'));
}

QString shownReason(std::string_view detail) {
    return shownReason(detail, [](std::string_view t) { return language::text(t); });
}

}  // namespace karvo::ui
