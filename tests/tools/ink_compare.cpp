// SPDX-License-Identifier: MIT
// Compares the ink of two pictures of the same page: how many ink pixels of each have no ink
// pixel of the other within one pixel. Used to check that the visible lines of a page look as
// its painted lines do.
//
//   karvo_ink_compare A.png B.png [--threshold T] [--diff OUT.png] [--cells N]
//
// A pixel is ink when its grey value (the mean of red, green and blue) is below T (default
// 128). Prints "ink A B only-a only-b per-mille": the ink pixels of A and B, those of A with
// no ink of B in the 3 x 3 pixels around them, those of B likewise, and the larger of the two
// as a share of the larger ink in thousandths. With --cells, the places of the differences
// follow, one line per N x N pixel cell holding some: "cell X Y only-a only-b". With --diff, a
// picture of the differences is written: A's lone ink red, B's blue, shared ink grey.
// Exit status 0, or 2 when a picture cannot be read or the sizes differ.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<unsigned char> inkOf(const QImage& image, int threshold) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned char> ink(static_cast<std::size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int grey = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3;
            ink[static_cast<std::size_t>(y) * rgb.width() + x] = grey < threshold;
        }
    }
    return ink;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: karvo_ink_compare A.png B.png [--threshold T] [--diff OUT.png] [--cells N]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int threshold = 128, cells = 0;
    QString diffPath;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--threshold")
            threshold = std::atoi(argv[i + 1]);
        else if (opt == "--diff")
            diffPath = QString::fromLocal8Bit(argv[i + 1]);
        else if (opt == "--cells")
            cells = std::atoi(argv[i + 1]);
    }
    const QImage a(QString::fromLocal8Bit(argv[1])), b(QString::fromLocal8Bit(argv[2]));
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "karvo_ink_compare: cannot read %s\n", a.isNull() ? argv[1] : argv[2]);
        return 2;
    }
    if (a.size() != b.size()) {
        std::fprintf(stderr, "karvo_ink_compare: the pictures differ in size\n");
        return 2;
    }
    const int w = a.width(), h = a.height();
    const auto inkA = inkOf(a, threshold), inkB = inkOf(b, threshold);
    const auto near = [&](const std::vector<unsigned char>& ink, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h &&
                    ink[static_cast<std::size_t>(py) * w + px])
                    return true;
            }
        return false;
    };
    long long countA = 0, countB = 0, onlyA = 0, onlyB = 0;
    std::map<std::pair<int, int>, std::pair<long long, long long>> places;
    QImage diff;
    if (!diffPath.isEmpty()) {
        diff = QImage(w, h, QImage::Format_RGB32);
        diff.fill(Qt::white);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const bool ia = inkA[i], ib = inkB[i];
            countA += ia;
            countB += ib;
            const bool loneA = ia && !near(inkB, x, y), loneB = ib && !near(inkA, x, y);
            onlyA += loneA;
            onlyB += loneB;
            if (cells > 0 && (loneA || loneB)) {
                auto& p = places[{x / cells, y / cells}];
                p.first += loneA;
                p.second += loneB;
            }
            if (!diff.isNull() && (ia || ib))
                diff.setPixel(x, y,
                              loneA   ? qRgb(220, 0, 0)
                              : loneB ? qRgb(0, 0, 220)
                                      : qRgb(150, 150, 150));
        }
    const double perMille = 1000.0 * static_cast<double>(std::max(onlyA, onlyB)) /
                            static_cast<double>(std::max<long long>(std::max(countA, countB), 1));
    std::printf("ink %lld %lld only-a %lld only-b %lld per-mille %.3f\n", countA, countB, onlyA,
                onlyB, perMille);
    for (const auto& [cell, n] : places)
        std::printf("cell %d %d %lld %lld\n", cell.first * cells, cell.second * cells, n.first,
                    n.second);
    if (!diff.isNull()) diff.save(diffPath);
    return 0;
}
