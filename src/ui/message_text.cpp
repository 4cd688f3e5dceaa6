// SPDX-License-Identifier: MIT
// Line breaks of message texts.
#include "ui/message_text.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace karvo::ui {
namespace {

// `line` cut after each character of `marks`; the marks stay at the end of their piece.
QStringList piecesAfter(const QString& line, const QString& marks) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!marks.contains(line[i])) continue;
        pieces << line.mid(start, i + 1 - start);
        start = i + 1;
    }
    if (start < line.size()) pieces << line.mid(start);
    return pieces;
}

// `line` cut after each of its sentences: after "。", and after a "." that a space follows (an
// English sentence; the "." of a number or a file name is not an end); each sentence keeps its
// mark and its space.
QStringList sentencesOf(const QString& line) {
    QStringList sentences;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool english = line[i] == u'.' && i + 1 < line.size() && line[i + 1] == u' ';
        if (line[i] != u'。' && !english) continue;
        const qsizetype end = english ? i + 2 : i + 1;
        sentences << line.mid(start, end - start);
        start = end;
        i = end - 1;
    }
    if (start < line.size()) sentences << line.mid(start);
    return sentences;
}

// The width of `text` as a line shows it: a space it ends with is dropped where it breaks.
int lineWidth(const QString& text, const QFontMetrics& metrics) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return metrics.horizontalAdvance(text.left(end));
}

// Joins `pieces` greedily into lines no wider than `limit`; a piece wider than the limit is
// a line of its own, cut at the next finer marks when there are any.
void fill(const QStringList& pieces, const QFontMetrics& metrics, int limit,
          const QStringList& finerMarks, QStringList& lines) {
    QString current;
    auto flush = [&] {
        if (!current.isEmpty()) lines << current;
        current.clear();
    };
    for (const QString& piece : pieces) {
        const QString joined = current + piece;
        if (lineWidth(joined, metrics) <= limit) {
            current = joined;
            continue;
        }
        flush();
        if (lineWidth(piece, metrics) <= limit || finerMarks.isEmpty()) {
            current = piece;
            continue;
        }
        fill(piecesAfter(piece, finerMarks.first()), metrics, limit, finerMarks.mid(1), lines);
    }
    flush();
}

}  // namespace

QString breakAtSentences(const QString& text, const QFontMetrics& metrics, int limit) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) <= limit) {
            out << line;
            continue;
        }
        QStringList lines;
        fill(sentencesOf(line), metrics, limit, {QStringLiteral("、，,"), QStringLiteral(" ")},
             lines);
        // A line broken at a space neither ends nor starts with it.
        for (QString& l : lines) {
            while (l.size() > 1 && l.endsWith(QLatin1Char(' '))) l.chop(1);
            while (l.size() > 1 && l.startsWith(QLatin1Char(' '))) l.remove(0, 1);
        }
        out << lines;
    }
    return out.join(QLatin1Char('\n'));
}

int widestLine(const QString& text, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace karvo::ui
