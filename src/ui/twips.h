// Window geometry in twips on the screen: twips per pixel from the screen's logical dots per
// inch (1440 / dpi), positions and sizes rounded to whole pixels, halves to even.
#pragma once

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <cmath>

#include "render/page_scale.h"

namespace karvo::ui {

/// The screen's twips per pixel and the conversions of the window layouts.
class TwipScale {
  public:
    /// The primary screen's scale; 15 twips per pixel (96 dpi) when there is no screen.
    [[nodiscard]] static TwipScale ofPrimaryScreen() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return TwipScale(render::TwipsPerPixel{});
        return TwipScale(render::twipsPerPixelForDpi(screen->logicalDotsPerInchX(),
                                                     screen->logicalDotsPerInchY()));
    }

    explicit TwipScale(render::TwipsPerPixel tpp) : m_tpp(tpp) {}

    [[nodiscard]] render::TwipsPerPixel twipsPerPixel() const { return m_tpp; }

    /// Pixels of a horizontal and a vertical length in twips.
    [[nodiscard]] int x(double twips) const {
        return static_cast<int>(std::nearbyint(twips / m_tpp.x));
    }
    [[nodiscard]] int y(double twips) const {
        return static_cast<int>(std::nearbyint(twips / m_tpp.y));
    }

    /// Twips of a horizontal and a vertical length in pixels.
    [[nodiscard]] double twipsX(int pixels) const { return pixels * static_cast<double>(m_tpp.x); }
    [[nodiscard]] double twipsY(int pixels) const { return pixels * static_cast<double>(m_tpp.y); }

    /// A control's rectangle from its left, top, width and height in twips.
    [[nodiscard]] QRect rect(double left, double top, double width, double height) const {
        return {x(left), y(top), x(width), y(height)};
    }
    [[nodiscard]] QPoint point(double left, double top) const { return {x(left), y(top)}; }
    [[nodiscard]] QSize size(double width, double height) const { return {x(width), y(height)}; }

  private:
    render::TwipsPerPixel m_tpp;
};

}  // namespace karvo::ui
