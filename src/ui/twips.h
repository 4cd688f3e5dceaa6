// SPDX-License-Identifier: MIT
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
    /// The primary screen's scale; 15 twips per pixel (96 dpi) and a ratio of 1 when there is
    /// no screen.
    [[nodiscard]] static TwipScale ofPrimaryScreen() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return TwipScale(render::TwipsPerPixel{});
        return TwipScale(render::twipsPerPixelForDpi(screen->logicalDotsPerInchX(),
                                                     screen->logicalDotsPerInchY()),
                         static_cast<float>(screen->devicePixelRatio()));
    }

    /// `tpp` twips per (device-independent) pixel; `pixelRatio` device pixels per pixel (below
    /// 1 or not a number counts as 1).
    explicit TwipScale(render::TwipsPerPixel tpp, float pixelRatio = 1)
        : m_tpp(tpp), m_ratio(pixelRatio >= 1 ? pixelRatio : 1) {}

    /// Twips per pixel of the layouts, which are in device-independent pixels.
    [[nodiscard]] render::TwipsPerPixel twipsPerPixel() const { return m_tpp; }
    /// Device pixels per pixel: the page pictures are drawn at the device's pixels.
    [[nodiscard]] float pixelRatio() const { return m_ratio; }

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
    float m_ratio = 1;
};

}  // namespace karvo::ui
