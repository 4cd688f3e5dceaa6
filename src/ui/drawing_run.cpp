// The drawing run from the main window.
#include "ui/drawing_run.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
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

void sizeCanvasWindows(CanvasWindow& canvas, const QString& sizeCaption, ViewSize& view,
                       double left, double top, const TwipScale& scale) {
    const auto size = canvasSizeForCaption(sizeCaption);
    if (size) {
        view.ViewW = size->ViewW;
        view.ViewH = size->ViewH;
        if (size->hidesHorizontalBar) canvas.setHorizontalBarHidden(true);
    }
    // A widget's size is its client area; its position is that of its frame. The client is
    // the canvas size and nothing else: the window manager is told not to resize it.
    canvas.setFixedSize(scale.size(view.ViewW, view.ViewH));
    canvas.setView(view.ViewW, view.ViewH);
    canvas.move(scale.point(left, top));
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
    sizeCanvasWindows(*canvas, request.sizeCaption, view, request.canvasLeft, request.canvasTop,
                      scale);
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
