// SPDX-License-Identifier: MIT
// The drawing run of the main window ("描画開始"): the canvas windows sized and placed, the
// page drawn with its messages in message boxes, the stock files written on the way, and the
// canvas window shown.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "model/messages.h"
#include "render/page_run.h"
#include "render/page_scale.h"
#include "render/target.h"
#include "store/follow_setting.h"
#include "store/stock_files.h"
#include "ui/canvas_sizes.h"
#include "ui/canvas_window.h"
#include "ui/dialogs.h"
#include "ui/twips.h"

class QWidget;

namespace karvo::ui {

/// What the main window hands to one drawing run.
struct DrawingRequest {
    render::PageSlots slots;                                       ///< the eighteen slot boxes
    std::array<store::BrowserHead, store::kStockFileCount> heads;  ///< the three browsers
    CanvasSize size = kCanvasSizes[0];                             ///< the size button's size
    double canvasLeft = 1000;                                      ///< CanvasLeft, twips
    double canvasTop = 500;                                        ///< CanvasTop, twips
    /// Whether the shown page follows its files (none: it does not); outlives the canvas.
    store::FollowSetting* follow = nullptr;
};

/// The canvas window's client size in twips (ViewW, ViewH), kept from one run to the next: a
/// size button caption outside the seven leaves it as it was.
struct ViewSize {
    float ViewW = 11907;
    float ViewH = 10500;
};

/// The messages of a screen run as message boxes, one at a time and in order. The page
/// check, which the run reports last, is kept back until the canvas window is shown.
class BoxMessages : public render::MessageSink {
  public:
    BoxMessages(Dialogs& dialogs, QWidget* parent) : m_dialogs(dialogs), m_parent(parent) {}
    void show(const model::Message& message) override;
    /// A box whose details name the file (its full path).
    void showAbout(const model::Message& message, const std::string& file) override;
    /// Shows the page check, when the run gave one, over `parent`.
    void showPageCheck(QWidget* parent);

  private:
    Dialogs& m_dialogs;
    QWidget* m_parent;
    std::optional<model::Message> m_pageCheck;
};

/// Where the canvas window stands and how large its client is: the client size in twips and the
/// frame's top-left corner in pixels.
struct CanvasPlace {
    float ViewW = 0;
    float ViewH = 0;
    QPoint position;
    friend bool operator==(const CanvasPlace&, const CanvasPlace&) = default;
};

/// The canvas window of a client of `view` twips with its frame at (`left`, `top`) twips, fitted
/// to `available`, the screen's area for windows in pixels, with frames of `frame` pixels: each
/// side of the client no larger than the area leaves it, and the window moved back into the
/// area where it would reach past its right or bottom edge (never past its left or top edge).
[[nodiscard]] CanvasPlace fitCanvas(const ViewSize& view, double left, double top,
                                    const QRect& available, const QMargins& frame,
                                    const TwipScale& scale);

/// The screen page set-up's window part (Form1.Scl): the canvas window gets the client size of
/// the caption's canvas size (`view` when the caption is none of the seven, which then keeps
/// it) at (`left`, `top`) twips, the virtual canvas window the page's size at the same place;
/// size A hides the horizontal scroll bar.
/// With `available`, the canvas window is fitted to that area of the screen (fitCanvas) with
/// frames of `frame`, its page scrolling within it; `view` keeps the caption's size.
void sizeCanvasWindows(CanvasWindow& canvas, const CanvasSize& size, ViewSize& view, double left,
                       double top, const TwipScale& scale,
                       const std::optional<QRect>& available = std::nullopt,
                       const QMargins& frame = {});

/// The drawing run: hides `mainWindow`, shows the virtual canvas with the busy pointer while
/// the slots are drawn and the stock files of `stocks` written, then shows and returns the
/// canvas window. Each message of the run is a box of `dialogs`; a stock file that could not
/// be written is told once, after the page is shown. From then on the page follows its files
/// as the request's setting says.
[[nodiscard]] std::unique_ptr<CanvasWindow> runDrawing(QWidget& mainWindow,
                                                       const DrawingRequest& request,
                                                       ViewSize& view,
                                                       const store::StockFiles& stocks,
                                                       Dialogs& dialogs, const TwipScale& scale);

}  // namespace karvo::ui
