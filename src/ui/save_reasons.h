// SPDX-License-Identifier: MIT
// Why a file could not be written, as the boxes' details tell it: the reasons that the writing of
// files gives in English, in the program's own texts and the user's language.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

namespace karvo::ui {

/// One of the program's texts in some language (language::text, or a Translation's text).
using TextLookup = std::function<QString(std::string_view programText)>;

/// `detail`, a reason in English as the writing of files gives it (model::FileReplacement,
/// output::writePageFile, model::makePrivateFolder: "cannot create a file beside it: Permission
/// denied", "PATH: No space left on device"), as a box's details show it, one part a line: what
/// stands before the known steps (a path) as it is, each step, then the reason, in the
/// program's own texts looked up with `text`. A system error without a reason of the program's
/// own is told with the system's English text; a reason the program does not know, as it is.
[[nodiscard]] QString shownReason(std::string_view detail, const TextLookup& text);

/// shownReason in the language of the installed translation.
[[nodiscard]] QString shownReason(std::string_view detail);

}  // namespace karvo::ui
