// SPDX-License-Identifier: MIT
// Where a long text is cut into pieces that lay out as the whole text does.
#include "painter/text_pieces.h"

#include <QChar>

namespace karvo::surface {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// The character that begins at `at`, a byte that is no continuation byte; a sequence that is
// not UTF-8 counts as a character that starts a cluster (the toolkit shows U+FFFD for it).
char32_t characterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80u) return lead;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
        c = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
        c = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
        c = lead & 0x07u;
    } else {
        return QChar::ReplacementCharacter;
    }
    if (at + static_cast<std::size_t>(length) > text.size()) return QChar::ReplacementCharacter;
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if (!isContinuation(byte)) return QChar::ReplacementCharacter;
        c = (c << 6) | (byte & 0x3Fu);
    }
    return c;
}

// Combining marks and variation selectors, modifiers such as the emoji skin tones, and
// formatting characters such as the joiners.
bool joinsWithBefore(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Symbol_Modifier:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}

// Two of these make a flag.
bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The start of the character before `at` (a character start), or `from`.
std::size_t previousStart(std::string_view text, std::size_t from, std::size_t at) {
    std::size_t p = at;
    while (p > from) {
        --p;
        if (!isContinuation(static_cast<unsigned char>(text[p]))) break;
    }
    return p;
}

}  // namespace

std::size_t textPieceEnd(std::string_view text, std::size_t from) {
    if (text.size() - from <= kTextPieceBytes) return text.size();
    std::size_t limit = from + kTextPieceBytes;
    while (limit > from && isContinuation(static_cast<unsigned char>(text[limit]))) --limit;
    if (limit == from) {
        // Nothing but continuation bytes, which are no UTF-8: cut after one character's length.
        limit = from + 1;
        while (limit < text.size() && limit - from < 4 &&
               isContinuation(static_cast<unsigned char>(text[limit])))
            ++limit;
        return limit;
    }
    const std::size_t quarter = from + kTextPieceBytes * 3 / 4;
    std::size_t firstSafe = 0;  // 0: none found yet (a cut at `from` is never taken)
    for (std::size_t at = limit; at > from;) {
        const std::size_t before = previousStart(text, from, at);
        const char32_t c = characterAt(text, at);
        const char32_t b = characterAt(text, before);
        const bool safe = !joinsWithBefore(c) && QChar::category(b) != QChar::Other_Format &&
                          !(isRegionalIndicator(b) && isRegionalIndicator(c));
        if (safe) {
            if (b == U' ') return at;
            if (firstSafe == 0) firstSafe = at;
        }
        if (at <= quarter && firstSafe != 0) return firstSafe;
        at = before;
    }
    return firstSafe != 0 ? firstSafe : limit;
}

}  // namespace karvo::surface
