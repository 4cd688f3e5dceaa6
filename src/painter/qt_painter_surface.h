// SPDX-License-Identifier: MIT
// DrawSurface over a QPainter, drawn as GDI draws: exact integer pixels for geometry, text
// turned about the top-left corner of its first cell. Shared by the raster and printer targets.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <map>
#include <tuple>
#include <vector>

#include "painter/ink_bottoms.h"
#include "painter/qt_fonts.h"
#include "painter/qt_raster_rules.h"
#include "surface/draw_surface.h"
#include "surface/fast_paths.h"

namespace karvo::surface {

/// The drawing of every Qt target; the raster and printer surfaces supply device and painter.
class QtPainterSurface : public DrawSurface {
  public:
    /// Draws with `painter`, which stays owned by the caller and active on its device for the
    /// surface's lifetime. Device units are the pixels of the painter's device. Turns geometry
    /// antialiasing off and text antialiasing on. Before the first selectFont, and after a
    /// restoreFont with nothing left to restore, there is no font: text measures 0 and draws
    /// nothing.
    ///
    /// On an RGB32 image a white polygon is only filled where the image may differ from white:
    /// the surface keeps, per pixel column, the lowest row that any of its drawing calls may
    /// have touched (InkBottoms), and clips the fill to the rows above it. The pixels are exactly
    /// those of a plain fill. Pixels changed on the image behind the surface's back (through
    /// QImage's non-const functions) are found again by a scan of the image at the next fill; a
    /// pointer to the pixels kept across drawing calls is not seen.
    explicit QtPainterSurface(QPainter& painter);

    /// The painter's pen of a line or outline `width` pixels wide (0 and 1: one pixel).
    [[nodiscard]] static QPen linePen(Rgb color, int width);

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;
    /// On an RGB32 image: what drawHidingLine needs for a mesh line of its shape, else the
    /// crossings of the polygon's rows and the pixels of its thin outline and thin curve, for
    /// the size the image had when the surface was made.
    void planHidingLine(std::span<const DevPoint> polygon, int outlineWidth,
                        std::span<const DevPoint> curve, const Pen& pen,
                        std::unique_ptr<LinePlan>& plan) const override;
    /// The same pixels as fillPolygon and polyline, with what the plan holds not worked out
    /// again. A mesh line of white fill, thin outline and thin curve on the image is drawn in
    /// one go (drawHidingLine), from its plan or without one; other lines without a plan for
    /// the image as it is go through fillPolygon and polyline.
    void hidingLine(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                    std::span<const DevPoint> curve, const Pen& pen, const LinePlan* plan) override;

    void selectFont(const FontSpec& font) override;
    void restoreFont() override;
    /// Writes in black on a transparent background; the baseline lies the font's ascent below
    /// `ref` before the turn by −escapement/10 degrees about `ref`. A text longer than
    /// kTextPieceBytes is laid out piece by piece (textPieceEnd), and only its pieces that
    /// reach the device are drawn, each where it lies in the whole text.
    void drawText(DevPoint ref, std::string_view text) override;
    /// The advance of `text`; that of a long text is the sum of its pieces'.
    [[nodiscard]] double textWidth(std::string_view text) override;
    [[nodiscard]] double textHeight() override;
    /// The painter's device: its pixels from (0, 0) to its width and height.
    [[nodiscard]] DevRect reach() const override;

    /// Inverts the outline of the rectangle from (left, top) to (right, bottom), both edges
    /// included, `thickness` pixels wide inside it (the whole rectangle when it is no wider or
    /// higher than two such edges), each pixel once (the rubber band's invert mode): inverting
    /// the same rectangle again restores the device exactly. Corners may come in either order.
    void invertRectOutline(int left, int top, int right, int bottom, int thickness = 1);

    /// With `on`, polylines and polygon outlines of a pen wider than one pixel are drawn on the
    /// image as a square of the pen's width swept along the path (the one-pixel path at each
    /// offset of the square, from −width/2), not with the painter's wide stroke, which costs
    /// many times more on long paths: the lines of the pictures of a HiDPI screen. Off by
    /// default. Paths the surface cannot draw itself still go to the painter.
    void setSquarePens(bool on) { m_squarePens = on; }

  private:
    struct HidingPlan;
    struct SelectedFont {
        QFont font;
        QFontMetricsF metrics;
        double escapementDegrees = 0.0;
        bool empty = true;
    };

    [[nodiscard]] const SelectedFont* currentFont() const;
    // drawText of a text longer than a piece, the painter at its baseline.
    void drawLongText(DevPoint ref, const SelectedFont& font, std::string_view text);
    // Marks where a text's piece may leave ink: `advance` long, `offset` along the baseline.
    void markTextInk(DevPoint ref, const SelectedFont& font, double offset, double advance);
    // The points as a QPolygon, in a buffer reused from call to call.
    const QPolygon& toQPolygon(std::span<const DevPoint> points);
    // The polygon with every run of vertices below row `bottom` cut to its two ends.
    const QPolygon& bandPolygon(std::span<const DevPoint> points, int bottom);
    // True when the painter clips, transforms, smooths or composes: then only the painter
    // draws as it would, and the surface writes no pixels of its own.
    [[nodiscard]] bool needsPainter() const;
    // Strokes a line of width 0 or 1 on the image itself, as the painter would (a wider one
    // with square pens); false when the painter must draw it.
    bool strokeThin(std::span<const DevPoint> points, bool closed, Rgb color, int width,
                    const ThinPathPlan* plan = nullptr);
    // On the general paths, a square pen's path drawn by the painter at each offset of the
    // square; false (nothing drawn) on the fast paths or when the pen is not square.
    bool sweptByPainter(std::span<const DevPoint> points, bool closed, Rgb color, int width);
    // hidingLine without a plan drawn on the image in one go (drawHidingLine); false when the
    // line or the surface is not of the kind it draws, with nothing drawn.
    bool drawnHere(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                   std::span<const DevPoint> curve, const Pen& pen);
    // fillPolygon and polyline, with the parts of a plan (nullptr: worked out here).
    void fill(std::span<const DevPoint> points, Rgb color, int outlineWidth,
              const HidingPlan* plan);
    void line(std::span<const DevPoint> points, const Pen& pen, const ThinPathPlan* plan);

    QPainter& m_painter;
    QtFontModel m_fonts;
    std::vector<SelectedFont> m_fontStack;
    // Fonts made so far by face, cell height and width: measuring a font again is cheap.
    std::map<std::tuple<std::string, int, int>, SelectedFont> m_madeFonts;
    QPolygon m_polygon;
    QPolygon m_band;
    FillScratch m_fill;
    InkBottoms m_ink;
    // The image's size when the surface was made, for plans made on other threads.
    int m_planWidth = 0;
    int m_planHeight = 0;
    bool m_squarePens = false;
    // On the general paths, the size of the RGB32 image drawn on (else empty).
    QSize m_generalImage;
    std::vector<DevPoint> m_shifted;  // a path moved to one offset of a square pen
};

}  // namespace karvo::surface
