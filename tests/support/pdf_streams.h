// SPDX-License-Identifier: MIT
// The inflated streams of a PDF file, for tests that compare what Qt's PDF engine wrote.
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QByteArrayList>

namespace karvo::test {

/// The inflated streams of the PDF file `pdf`, each on its own, in the file's order.
inline QByteArrayList inflatedStreamList(const QByteArray& pdf) {
    QByteArrayList streams;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        const qsizetype start = at + 7;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        const QByteArray body = pdf.mid(start, end - start);
        z_stream z{};
        if (inflateInit(&z) != Z_OK) break;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        z.avail_in = static_cast<uInt>(body.size());
        QByteArray stream;
        char out[65536];
        int status = Z_OK;
        while (status == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            status = inflate(&z, Z_NO_FLUSH);
            stream.append(out, static_cast<qsizetype>(sizeof out - z.avail_out));
        }
        inflateEnd(&z);
        streams.append(stream);
        at = end + 9;
    }
    return streams;
}

/// The inflated streams of the PDF file `pdf`, one after the other.
inline QByteArray inflatedStreams(const QByteArray& pdf) { return inflatedStreamList(pdf).join(); }

}  // namespace karvo::test
