// SPDX-License-Identifier: MIT
// Tests of long texts in pieces: where a text is cut, and that a text measured and drawn piece
// by piece gives the advance and the pixels of the whole text, also where the toolkit's own
// fixed-point advances of the whole text no longer hold.
#include "painter/text_pieces.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <string>
#include <vector>

#include "painter/qt_fonts.h"
#include "painter/qt_raster_surface.h"

namespace karvo::surface {
namespace {

constexpr double kScreenDpi = 96.0;
const char* const kMincho = "ＭＳ Ｐ明朝";

std::string repeat(std::string_view unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

bool startsCharacter(std::string_view text, std::size_t at) {
    return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0u) != 0x80u;
}

// Words of one to nine letters, latin, kana and kanji, that never repeat in the same order.
std::string words(std::size_t bytes) {
    static const char* const kLetters[] = {"a", "b",  "e",  "k",  "m",  "o",  "r",  "s",  "t",
                                           "w", "か", "な", "カ", "ナ", "軸", "高", "さ", "ｘ"};
    std::string s;
    unsigned state = 12345;
    while (s.size() < bytes) {
        state = state * 1103515245u + 12345u;
        const unsigned length = 1 + (state >> 16) % 9;
        for (unsigned i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            s += kLetters[(state >> 16) % std::size(kLetters)];
        }
        s += ' ';
    }
    return s;
}

TEST(TextPieces, AreCutBeforeACharacterThatStartsAClusterPreferablyAfterASpace) {
    const std::size_t n = kTextPieceBytes;
    // か followed by the combining voiced mark (U+3099): the two make one cluster.
    const std::string kaVoiced = "\xE3\x81\x8B\xE3\x82\x99";
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
    const std::string flags = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";               // J P: a flag
    struct Case {
        const char* name;
        std::string text;
        std::size_t from;
        std::size_t end;
    };
    const std::string letters = repeat("x", 3 * n);
    const std::string spaced = repeat("x", n - 100) + " " + repeat("x", 2 * n);
    const std::string spacedEarly = repeat("x", n / 2) + " " + repeat("x", 2 * n);
    const std::string kanji = repeat("軸", 3 * n);  // three bytes each: 4096 is inside one
    const std::string marks = repeat("x", n - 2) + kaVoiced + repeat("x", n);
    const std::string joined = repeat("x", n - 6) + family + repeat("x", n);
    const std::string flagged = repeat("x", n - 4) + flags + repeat("x", n);
    const std::string onlyMarks = "x" + repeat("\xCC\x81", 3 * n);  // U+0301 over one x
    const std::vector<Case> cases = {
        {"no longer than a piece", repeat("x", n), 0, n},
        {"the rest of a text", letters, 2 * n + 1, 3 * n},
        {"letters", letters, 0, n},
        {"letters, from inside", letters, 5, n + 5},
        {"a space in the last quarter", spaced, 0, n - 99},
        {"a space before the last quarter", spacedEarly, 0, n},
        {"kanji", kanji, 0, n / 3 * 3},
        {"a combining mark at the cut", marks, 0, n - 2},
        {"a joined emoji at the cut", joined, 0, n - 6},
        {"a flag's two letters at the cut", flagged, 0, n - 4},
        {"marks only: before any character", onlyMarks, 0, n - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t end = textPieceEnd(c.text, c.from);
        EXPECT_EQ(end, c.end);
        EXPECT_TRUE(startsCharacter(c.text, end));
    }
}

TEST(TextPieces, CoverTheTextInOrderEachAtLeastOneCharacter) {
    const std::vector<std::string> texts = {
        words(50'000), repeat("軸", 20'000), std::string(3, '\xE3'),
        "x" + repeat("\xCC\x81", 10'000), std::string(kTextPieceBytes + 1, '\x80')};
    for (const std::string& text : texts) {
        std::size_t at = 0;
        int pieces = 0;
        while (at < text.size()) {
            const std::size_t end = textPieceEnd(text, at);
            ASSERT_GT(end, at);
            ASSERT_LE(end - at, kTextPieceBytes + 3);
            at = end;
            ++pieces;
        }
        EXPECT_EQ(at, text.size());
        EXPECT_GE(pieces, static_cast<int>(text.size() / (kTextPieceBytes + 3)));
    }
}

// What the surface draws, drawn by a plain painter with the whole text at once.
QImage drawnWhole(const QImage& like, const FontSpec& spec, QPoint ref, const QString& text) {
    QImage image(like.size(), like.format());
    image.setDotsPerMeterX(like.dotsPerMeterX());
    image.setDotsPerMeterY(like.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = makeQFont(spec, &image);
    painter.translate(ref);
    painter.rotate(-spec.escapement / 10.0);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(QPointF(0.0, QFontMetricsF(font, &image).ascent()), text);
    return image;
}

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

TEST(TextPieces, ALongTextMeasuresAndDrawsAsTheWholeText) {
    struct Case {
        const char* name;
        std::string text;
        int escapement;
        // Where the picture lies along the text: the text begins this far before the picture.
        double before;
    };
    const std::string mixed = words(60'000);
    const std::string marked = repeat("か\xE3\x82\x99x\xCC\x81 ", 30'000);
    const std::vector<Case> cases = {
        {"short, whole on both sides", "高さ Height 10.5", 0, 0},
        {"words, level, from its start", mixed, 0, 0},
        {"words, level, its middle", mixed, 0, 40'000},
        {"words, turned 30 degrees", mixed, 300, 40'000},
        {"words, upright", mixed, 900, 40'000},
        {"words, turned -45 degrees", mixed, -450, 40'000},
        {"words, upside down", mixed, 1800, 40'000},
        {"combining marks", marked, 300, 30'000},
    };
    const FontSpec spec{kMincho, 24, 10, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontSpec turned = spec;
        turned.escapement = c.escapement;
        QtRasterSurface surface(QSize(300, 300), kScreenDpi, kScreenDpi);
        surface.selectFont(turned);
        const QString whole = QString::fromStdString(c.text);
        const QFont font = makeQFont(turned, &surface.image());
        EXPECT_EQ(surface.textWidth(c.text),
                  QFontMetricsF(font, &surface.image()).horizontalAdvance(whole));
        // The picture's centre lies `before` along the baseline from the reference point.
        const double turn = c.escapement / 10.0 * 3.14159265358979323846 / 180.0;
        const QPoint ref(150 - static_cast<int>(c.before * std::cos(turn)),
                         150 + static_cast<int>(c.before * std::sin(turn)));
        surface.drawText(DevPoint{ref.x(), ref.y()}, c.text);
        const QImage want = drawnWhole(surface.image(), turned, ref, whole);
        EXPECT_GT(inkPixels(want), 200);
        EXPECT_EQ(differingPixels(surface.image(), want), 0);
    }
}

// Past some 33 million pixels the toolkit's advances of a whole text overflow: a text of a
// million letters at a printer's size measures as many times one letter, and the letters that
// reach the picture are drawn where they lie.
TEST(TextPieces, ATextOfAMillionLettersMeasuresAsItsLetters) {
    constexpr std::size_t kLetters = 1'000'000;  // 64 times a whole number, as is the tail
    constexpr std::size_t kTail = 1024;
    const std::string text(kLetters, 'x');
    const FontSpec spec{kMincho, 150, 60, 0};
    QtRasterSurface surface(QSize(400, 200), kScreenDpi, kScreenDpi);
    surface.selectFont(spec);
    const double letter = surface.textWidth("x");
    ASSERT_GT(letter * kLetters, 1 << 25);  // beyond the toolkit's fixed-point reach
    EXPECT_EQ(surface.textWidth(text), letter * kLetters);

    // The text ends near the picture's right edge. Its last letters, drawn alone from where
    // they begin, give the same picture: the letters before them end far left of it. The
    // advance of a letter is a whole number of 64ths of a pixel, so both begin on whole pixels.
    const int start = 400 - static_cast<int>(letter * kLetters);
    surface.drawText(DevPoint{start, 40}, text);
    const double tailStart = start + letter * (kLetters - kTail);
    ASSERT_EQ(tailStart, std::floor(tailStart));
    ASSERT_LT(tailStart, -1000.0);
    const QImage want = drawnWhole(surface.image(), spec, QPoint(static_cast<int>(tailStart), 40),
                                   QString(kTail, 'x'));
    EXPECT_GT(inkPixels(want), 1000);
    EXPECT_EQ(differingPixels(surface.image(), want), 0);
}

}  // namespace
}  // namespace karvo::surface
