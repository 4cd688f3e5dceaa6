// SPDX-License-Identifier: MIT
// What the benchmark programs share: the benchmark page's surfaces as format and numeric data,
// the three targets of one graph, and a temporary folder for the files they write.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "metafile/wmf_recorder.h"
#include "model/format_data.h"
#include "model/numeric_data.h"
#include "painter/qt_printer_surface.h"
#include "painter/qt_raster_surface.h"
#include "render/frame.h"
#include "render/geometry.h"
#include "render/mesh.h"
#include "render/page_scale.h"
#include "render/spline.h"
#include "render/target.h"
#include "surface/draw_surface.h"

namespace karvo::bench {

/// The heights of the benchmark page's first surface, sin(x/3)·cos(y/4) over 0..30 × 0..40,
/// on an n × n grid, X index fastest.
inline model::GraphData waveGrid(int n) {
    model::GraphData g;
    g.XN = static_cast<std::int16_t>(n);
    g.YN = static_cast<std::int16_t>(n);
    g.ZGrid.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = 30.0 * i / (n - 1), y = 40.0 * j / (n - 1);
            const auto z = static_cast<float>(std::sin(x / 3.0) * std::cos(y / 4.0));
            g.ZGrid.push_back(z);
            g.ZDataMin = std::min(g.ZDataMin, z);
            g.ZDataMax = std::max(g.ZDataMax, z);
        }
    }
    return g;
}

/// The benchmark page's format file of a surface: a 60 × 35 × 30 box at 30° and 20°, IPL
/// `ipl`, automatic Z range, numbers and labels of size 4 and 5.
inline std::string formatText(int ipl, int ldr) {
    return "benchmark surface\r\nN\r\nLx, Ly, Lz, OffX, OffY, CmtSize, FNT\r\n"
           "60, 35, 30, 0, 5, 0, 1\r\nFXD, FYD, LWD, IPL, LDR\r\n30, 20, 1, " +
           std::to_string(ipl) + ", " + std::to_string(ldr) +
           "\r\nX numbers\r\nXNumSize, XND, XMN, XMX\r\n4, 0, 0, 30\r\n"
           "YNumSize, YND, YMN, YMX\r\n4, 0, 0, 40\r\nZNumSize, ZND, ZMN, ZMX\r\n4, 2, 0, 0\r\n"
           "labels\r\nXLabSize, XLabel\r\n5, \"X 軸\"\r\nYLabSize, YLabel\r\n5, \"Y 軸\"\r\n"
           "ZLabSize, ZLabel\r\n5, \"高さ\"\r\n";
}

/// The numeric data file of `grid` as the benchmark page writes it ("%.6g", one row a line).
inline std::string numericText(const model::GraphData& grid) {
    std::string out = std::to_string(grid.XN) + " " + std::to_string(grid.YN) + "\r\n";
    char buffer[32];
    for (int iy = 1; iy <= grid.YN; ++iy) {
        for (int ix = 1; ix <= grid.XN; ++ix) {
            std::snprintf(buffer, sizeof buffer, "%s%.6g", ix > 1 ? " " : "",
                          static_cast<double>(grid.z(ix, iy)));
            out += buffer;
        }
        out += "\r\n";
    }
    return out;
}

/// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
  public:
    TempFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("karvo-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Writes `bytes` to `name` in the folder; returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    [[nodiscard]] std::string file(const std::string& name) const {
        return (m_path / name).string();
    }

  private:
    std::filesystem::path m_path;
};

/// One graph of the benchmark page, read and placed as the drawing run places slot A.
struct GraphCase {
    model::FormatData format;
    render::GraphGeometry geometry;
    model::GraphData grid;

    GraphCase(int n, int ipl, int ldr = 1) : grid(waveGrid(n)) {
        auto read = model::readFormatBytes(formatText(ipl, ldr), {});
        format = read.data;
        render::placeGraph(format, 25, 10, geometry);
        render::Axs(format, geometry);
    }
};

/// Draws the whole graph as the graph drawing does after reading its files: sizes the
/// scratch, draws the mesh, then the frame with its numbers and labels.
inline void drawGraph(const GraphCase& c, const render::Target& t, render::SplineScratch& scratch) {
    model::FormatData f = c.format;  // the mesh writes the automatic Z range back
    scratch.size(c.grid.XN, c.grid.YN, f.IPL);
    render::MeshContext mesh{f, c.grid, c.geometry, scratch, t};
    render::LinDrw(mesh);
    render::PageProgress progress;
    render::FrmDrw(f, c.geometry, t, progress);
}

/// A surface that draws nothing: what the drawers cost by themselves.
class NullSurface final : public surface::DrawSurface {
  public:
    void fillPolygon(std::span<const surface::DevPoint> p, surface::Rgb, int) override {
        benchmark::DoNotOptimize(p.data());
    }
    void polyline(std::span<const surface::DevPoint> p, const surface::Pen&) override {
        benchmark::DoNotOptimize(p.data());
    }
    void strokePath(surface::DevPoint, std::span<const surface::LineLeg>) override {}
    void selectFont(const surface::FontSpec&) override {}
    void restoreFont() override {}
    void drawText(surface::DevPoint, std::string_view) override {}
    double textWidth(std::string_view) override { return 0; }
    double textHeight() override { return 0; }
};

/// The headless renderer's screen: 96 dpi.
inline constexpr render::TwipsPerPixel kScreen{15, 15};
inline constexpr int kPrinterDpi = 600;

/// A page-sized picture of the screen (the page picture or the virtual canvas).
inline std::unique_ptr<surface::QtRasterSurface> screenPicture() {
    return std::make_unique<surface::QtRasterSurface>(surface::pagePixelSize(kScreen.x, kScreen.y),
                                                      96.0, 96.0);
}

/// The screen target drawing on `page` with the mesh mirrored on `mirror`.
inline render::Target screenTarget(surface::DrawSurface& page, surface::DrawSurface* mirror) {
    return render::screenTarget(kScreen, page, mirror);
}

/// The printer target at 600 dpi on `printer`, its fonts fitted on `screen`.
inline render::Target printerTarget(surface::DrawSurface& printer, surface::DrawSurface& screen) {
    return render::printerTarget(kScreen, render::twipsPerPixelForDpi(kPrinterDpi, kPrinterDpi),
                                 printer, screen);
}

/// The metafile target on `recorder`, its text measured on `screen`.
inline render::Target metafileTarget(surface::DrawSurface& recorder, surface::DrawSurface& screen) {
    return render::metafileTarget(kScreen, recorder, screen);
}

/// The recorder of the whole page, as the metafile command starts it.
inline std::unique_ptr<surface::WmfRecorder> pageRecorder() {
    const render::MetaWindow window = render::MetaScl(render::Selection{});
    auto recorder = std::make_unique<surface::WmfRecorder>(
        window.origin, surface::DevPoint{window.extX, window.extY});
    recorder->setBkMode(surface::WmfRecorder::kTransparent);
    return recorder;
}

/// main() of a benchmark program that draws: Qt's offscreen platform, then the benchmarks.
inline int runWithGui(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace karvo::bench
