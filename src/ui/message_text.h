// SPDX-License-Identifier: MIT
// The text of a message box laid out as a reader expects: a line that would be too wide for the
// box is broken after a sentence (after "。", or after ". " in English), and only a sentence that
// alone is too wide is broken inside, after "、" or "，" or a space, so that no line ends with one
// or two characters of their own.
#pragma once

#include <QString>

class QFontMetrics;

namespace karvo::ui {

/// `text` with line breaks added so that each line is at most `limit` pixels wide in `metrics`
/// where the sentences allow it: lines already in the text stay lines; a wider line is cut after
/// its sentences, then after commas or spaces. Nothing else changes.
[[nodiscard]] QString breakAtSentences(const QString& text, const QFontMetrics& metrics, int limit);

/// The width in pixels of the widest line of `text` in `metrics`.
[[nodiscard]] int widestLine(const QString& text, const QFontMetrics& metrics);

}  // namespace karvo::ui
