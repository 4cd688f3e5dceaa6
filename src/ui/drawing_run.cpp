// SPDX-License-Identifier: MIT
// The drawing run from the main window.
#include "ui/drawing_run.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "language/language.h"
#include "model/messages.h"
#include "ui/canvas_sizes.h"

namespace karvo::ui {

void BoxMessages::show(const model::Message& message) {
    const bool pageCheck = message.title == model::text::kPageOverflowTitle &&
                           message.text == model::text::kPageOverflow;
    if (pageCheck) {
        m_pageCheck = message;
        return;
    }
    const model::Message shown = language::translated(message);
    m_dialogs.warning(m_parent, QString::fromStdString(shown.title),
                      QString::fromStdString(shown.text), QString::fromStdString(shown.detail));
}

void BoxMessages::showAbout(const model::Message& message, const std::string& file) {
    // The details: the file's full path, then what to fix in it.
    QString details;
    if (!file.empty())
        details = language::text(model::text::kFileDetails).arg(QString::fromStdString(file));
    if (!message.detail.empty()) {
        if (!details.isEmpty()) details += QLatin1Char('\n');
        details += QString::fromStdString(message.detail);
    }
    if (details.isEmpty()) return show(message);
    const model::Message shown = language::translated(message);
    m_dialogs.warning(m_parent, QString::fromStdString(shown.title),
                      QString::fromStdString(shown.text), details);
}

void BoxMessages::showPageCheck(QWidget* parent) {
    if (!m_pageCheck) return;
    const model::Message m = language::translated(*std::exchange(m_pageCheck, std::nullopt));
    m_dialogs.warning(parent, QString::fromStdString(m.title), QString::fromStdString(m.text),
                      QString::fromStdString(m.detail));
}

CanvasPlace fitCanvas(const ViewSize& view, double left, double top, const QRect& available,
                      const QMargins& frame, const TwipScale& scale) {
    const int frameW = frame.left() + frame.right();
    const int frameH = frame.top() + frame.bottom();
    CanvasPlace place{view.ViewW, view.ViewH, scale.point(left, top)};
    // The largest client in whole pixels of the area, in twips.
    const int roomW = available.width() - frameW;
    const int roomH = available.height() - frameH;
    if (roomW > 0 && scale.x(place.ViewW) > roomW)
        place.ViewW = static_cast<float>(scale.twipsX(roomW));
    if (roomH > 0 && scale.y(place.ViewH) > roomH)
        place.ViewH = static_cast<float>(scale.twipsY(roomH));
    const int width = scale.x(place.ViewW) + frameW;
    const int height = scale.y(place.ViewH) + frameH;
    QPoint& p = place.position;
    if (p.x() + width > available.x() + available.width())
        p.setX(available.x() + available.width() - width);
    if (p.y() + height > available.y() + available.height())
        p.setY(available.y() + available.height() - height);
    p.setX(std::max(p.x(), available.x()));
    p.setY(std::max(p.y(), available.y()));
    return place;
}

void sizeCanvasWindows(CanvasWindow& canvas, const CanvasSize& size, ViewSize& view, double left,
                       double top, const TwipScale& scale, const std::optional<QRect>& available,
                       const QMargins& frame) {
    view.ViewW = size.ViewW;
    view.ViewH = size.ViewH;
    const CanvasPlace place = available
                                  ? fitCanvas(view, left, top, *available, frame, scale)
                                  : CanvasPlace{view.ViewW, view.ViewH, scale.point(left, top)};
    // Size A's client is as wide as the page, which needs no horizontal bar, unless the screen
    // makes it narrower.
    if (size.hidesHorizontalBar && place.ViewW >= view.ViewW) canvas.setHorizontalBarHidden(true);
    // A widget's size is its client area; its position is that of its frame. The client is
    // the canvas size and nothing else: the window manager is told not to resize it.
    canvas.setFixedSize(scale.size(place.ViewW, place.ViewH));
    canvas.setView(place.ViewW, place.ViewH);
    canvas.move(place.position);
    VirtualCanvasWindow& virtualWindow = canvas.virtualCanvasWindow();
    virtualWindow.move(canvas.pos());
    virtualWindow.setFixedSize(
        PagePicture::layoutSize(canvas.page().virtualCanvas->image(), canvas.page().pixelRatio));
}

std::unique_ptr<CanvasWindow> runDrawing(QWidget& mainWindow, const DrawingRequest& request,
                                         ViewSize& view, const store::StockFiles& stocks,
                                         Dialogs& dialogs, const TwipScale& scale) {
    const render::TwipsPerPixel tpp = scale.twipsPerPixel();
    // The pictures at the screen's device pixels: sharp on a HiDPI screen.
    auto canvas =
        std::make_unique<CanvasWindow>(output::makeScreenPage(tpp, scale.pixelRatio()), &dialogs);
    // Never larger than the screen leaves for windows (a HiDPI screen's pixels are few): the
    // page scrolls within what fits. The canvas's frame is taken to be the main window's.
    std::optional<QRect> available;
    if (const QScreen* screen = mainWindow.screen()) available = screen->availableGeometry();
    const QRect inner = mainWindow.geometry();
    const QRect outer = mainWindow.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    sizeCanvasWindows(*canvas, request.size, view, request.canvasLeft, request.canvasTop, scale,
                      available, frame);
    VirtualCanvasWindow& virtualWindow = canvas->virtualCanvasWindow();

    mainWindow.hide();
    virtualWindow.show();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Lets the virtual canvas window appear before the first slot is drawn.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    BoxMessages messages(dialogs, &virtualWindow);
    const std::unique_ptr<store::StockWriter> stock = stocks.write(request.heads);
    std::size_t stored = 0;
    auto storeSlot = [&](const render::SlotFiles& files) {
        stock->addSlot(QString::fromStdString(files.format.path()),
                       QString::fromStdString(files.numeric.path()),
                       QString::fromStdString(files.comment.path()));
        ++stored;
    };
    // A pipe among the files is read once, here: the page's prints and exports read its copy.
    render::PageSlots slots = request.slots;
    render::readStreamsOnce(slots, false);
    {
        // Esc or closing the virtual canvas stops the run.
        CancelWatch watch({&virtualWindow});
        canvas->drawPage(
            slots, tpp, &messages,
            [&](int index, const render::SlotFiles& files) {
                storeSlot(files);
                if (!files.format.empty())
                    virtualWindow.showSlot(index, QString::fromStdString(files.format.path()));
                // The mesh drawn so far shows while the next slot is drawn.
                if (index > 0) virtualWindow.repaint();
                watch.poll();
            },
            &watch);
        // Keys and clicks that came during the last stretch of the run end here, not as the
        // canvas window's buttons once it is shown.
        watch.drain();
    }
    // A cancelled run still keeps the whole selection.
    while (stored < request.slots.size()) storeSlot(request.slots[stored]);
    const std::optional<QString> stockError = stock->finish();

    QGuiApplication::restoreOverrideCursor();
    canvas->show();
    canvas->backButton()->setFocus();
    virtualWindow.hide();

    if (canvas->drawingCancelled())
        dialogs.warning(canvas.get(), language::text(model::text::kDrawingCancelledTitle),
                        language::text(model::text::kDrawingCancelledText));
    messages.showPageCheck(canvas.get());
    if (stockError)
        dialogs.warning(
            canvas.get(), language::text(model::text::kStockErrorTitle),
            language::text(model::text::kStockErrorText) + QStringLiteral("\n\n") + *stockError);
    // Following begins with the page as drawn: a change while its boxes were open is a change.
    canvas->setFollowSetting(request.follow);
    return canvas;
}

}  // namespace karvo::ui
