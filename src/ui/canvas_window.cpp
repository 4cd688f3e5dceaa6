// SPDX-License-Identifier: MIT
// The canvas window and the virtual canvas window.
#include "ui/canvas_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "japanese/faces.h"
#include "language/language.h"
#include "model/format_angles.h"
#include "model/format_data.h"
#include "model/memory_shortage.h"
#include "model/messages.h"
#include "output/page_files.h"
#include "output/window_picture.h"
#include "painter/qt_fonts.h"
#include "store/follow_setting.h"
#include "store/save_setting.h"
#include "ui/background_work.h"
#include "ui/drawing_run.h"
#include "ui/file_follower.h"
#include "ui/live_canvas.h"
#include "ui/save_reasons.h"
#include "ui/tool_tips.h"

namespace karvo::ui {
namespace {

// The picture's mouse events as the canvas window's handlers take them: buttons as flags,
// the position in page millimetres.
int buttonFlags(Qt::MouseButtons buttons) {
    int flags = 0;
    if (buttons & Qt::LeftButton) flags |= kLeftButton;
    if (buttons & Qt::RightButton) flags |= kRightButton;
    if (buttons & Qt::MiddleButton) flags |= kMiddleButton;
    return flags;
}

class CanvasPicture : public PagePicture {
  public:
    CanvasPicture(const QImage& image, float pixelRatio, CanvasWindow& window,
                  render::Factors pixelsPerMm)
        : PagePicture(image, pixelRatio, &window), m_window(window), m_pixelsPerMm(pixelsPerMm) {}

  protected:
    // Qt grabs the mouse for the picture from a press until the last button is released, so
    // moves and the release arrive here even over the buttons and the scroll bars. A drag
    // with Ctrl that begins over a graph turns it; every other one is the band's.
    void mousePressEvent(QMouseEvent* event) override {
        // Other buttons pressed during a turning drag do nothing.
        if (m_turnDrag) return;
        if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
            m_window.turnPress(mmX(event), mmY(event))) {
            m_turnDrag = true;
            return;
        }
        m_window.Picture1_MouseDown(buttonFlags(event->button()), mmX(event), mmY(event));
    }
    // The drag stays a turning one to its release, even when Esc has ended the turning.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_turnDrag) return m_window.turnMove(mmX(event), mmY(event));
        m_window.Picture1_MouseMove(buttonFlags(event->buttons()), mmX(event), mmY(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_turnDrag) {
            if (event->button() != Qt::LeftButton) return;
            m_turnDrag = false;
            return m_window.turnRelease(mmX(event), mmY(event));
        }
        m_window.Picture1_MouseUp(buttonFlags(event->button()), mmX(event), mmY(event));
    }
    void wheelEvent(QWheelEvent* event) override { m_window.scrollByWheel(*event); }

  private:
    [[nodiscard]] float mmX(const QMouseEvent* event) const {
        return static_cast<float>(event->position().x() / m_pixelsPerMm.devPerMmX);
    }
    [[nodiscard]] float mmY(const QMouseEvent* event) const {
        return static_cast<float>(event->position().y() / m_pixelsPerMm.devPerMmY);
    }

    CanvasWindow& m_window;
    render::Factors m_pixelsPerMm;
    bool m_turnDrag = false;
};

// The scroll bars' thumbs.
const QColor kThumbColor(0x9c, 0x9c, 0x9c);

QFont windowFont() { return QFont(surface::resolvedFamily(japanese::kFaceGothicP), 9); }

QScrollBar* makeBar(const ScrollBarLayout& layout, Qt::Orientation orientation, QWidget* parent,
                    const TwipScale& scale) {
    auto* bar = new QScrollBar(orientation, parent);
    // The toolkit draws the thumb nearly white on light grey; a darker thumb stands out
    // against the groove and the window.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Button, kThumbColor);
    bar->setPalette(palette);
    bar->setObjectName(
        QString::fromUtf8(layout.name.data(), static_cast<qsizetype>(layout.name.size())));
    bar->setRange(layout.minimum, layout.maximum);
    bar->setSingleStep(layout.smallStep);
    bar->setPageStep(layout.largeStep);
    bar->setGeometry(
        scale.rect(layout.rect.left, layout.rect.top, layout.rect.width, layout.rect.height));
    return bar;
}

}  // namespace

PagePicture::PagePicture(const QImage& image, float pixelRatio, QWidget* parent)
    : QWidget(parent), m_image(image), m_ratio(pixelRatio) {
    setFixedSize(layoutSize(image, pixelRatio));
    // The picture covers itself completely: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PagePicture::sizeHint() const { return layoutSize(m_image, m_ratio); }

QSize PagePicture::layoutSize(const QImage& image, float pixelRatio) {
    if (pixelRatio == 1) return image.size();
    return {static_cast<int>(std::nearbyint(image.width() / static_cast<double>(pixelRatio))),
            static_cast<int>(std::nearbyint(image.height() / static_cast<double>(pixelRatio)))};
}

void PagePicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_ratio == 1) {
        painter.drawImage(event->rect(), m_image, event->rect());
        return;
    }
    // The part asked for, from the image's device pixels: on a screen of the picture's ratio
    // one image pixel is one screen pixel. A side rounded up to whole pixels may reach a
    // fraction of a pixel beyond the image, which shows white, as the page is.
    const QRectF target(event->rect());
    const QRectF source(target.x() * m_ratio, target.y() * m_ratio, target.width() * m_ratio,
                        target.height() * m_ratio);
    if (source.right() > m_image.width() || source.bottom() > m_image.height())
        painter.fillRect(event->rect(), Qt::white);
    painter.drawImage(target, m_image, source);
}

VirtualCanvasWindow::VirtualCanvasWindow(const QImage& image, float pixelRatio) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(language::text(kVirtualCanvasCaption));
    m_picture = new PagePicture(image, pixelRatio, this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    // Which slot is being drawn, over the picture's top-left corner.
    m_slotLabel = new QLabel(this);
    m_slotLabel->setObjectName(QStringLiteral("SlotLabel"));
    m_slotLabel->setAutoFillBackground(true);
    m_slotLabel->setMargin(4);
    m_slotLabel->move(0, 0);
    m_slotLabel->hide();
    setFixedSize(PagePicture::layoutSize(image, pixelRatio));
}

void VirtualCanvasWindow::showSlot(int index, const QString& formatFile) {
    const QChar letter(u'A' + index);
    m_slotLabel->setText(
        language::text(kDrawingSlotText).arg(letter).arg(QFileInfo(formatFile).fileName()));
    m_slotLabel->adjustSize();
    m_slotLabel->show();
    m_slotLabel->repaint();
}

QString VirtualCanvasWindow::slotText() const {
    return m_slotLabel->isHidden() ? QString() : m_slotLabel->text();
}

void VirtualCanvasWindow::showProgress() {
    if (!isVisible()) return;
    m_picture->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void VirtualCanvasWindow::closeEvent(QCloseEvent* event) {
    // The window belongs to the canvas window, which closes it with itself; closed while the
    // drawing run draws, it stops the run (CancelWatch).
    event->ignore();
}

CanvasWindow::CanvasWindow(output::ScreenPage page, Dialogs* dialogs)
    : m_page(std::move(page)),
      m_ownDialogs(dialogs == nullptr ? std::make_unique<MessageBoxDialogs>() : nullptr),
      m_dialogs(dialogs == nullptr ? *m_ownDialogs : *dialogs),
      m_scale(TwipScale::ofPrimaryScreen()),
      m_pixelsPerMm(render::screenFactors(m_scale.twipsPerPixel())),
      m_devicePerMm(render::screenFactors(m_scale.twipsPerPixel(), m_page.pixelRatio)),
      // The band is as wide on the screen as at a ratio of 1.
      m_bandThickness(std::max(1, static_cast<int>(std::nearbyint(m_page.pixelRatio)))) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(language::text(kCanvasTitle));
    setFont(windowFont());
    m_virtualWindow =
        std::make_unique<VirtualCanvasWindow>(m_page.virtualCanvas->image(), m_page.pixelRatio);

    // The page lies beneath the buttons and the bars: it is made first.
    m_Picture1 =
        new CanvasPicture(m_page.picture->image(), m_page.pixelRatio, *this, m_pixelsPerMm);
    m_Picture1->setObjectName(QStringLiteral("Picture1"));
    m_Picture1->move(0, 0);

    QPushButton** buttons[] = {&m_Command1, &m_Command5, &m_Command4, &m_Command3, &m_Command2};
    for (std::size_t i = 0; i < kCanvasButtons.size(); ++i) {
        const ButtonLayout& b = kCanvasButtons[i];
        auto* button = new QPushButton(language::text(b.caption), this);
        button->setObjectName(
            QString::fromUtf8(b.name.data(), static_cast<qsizetype>(b.name.size())));
        button->setGeometry(m_scale.rect(b.rect.left, b.rect.top, b.rect.width, b.rect.height));
        *buttons[i] = button;
    }
    m_HScroll1 = makeBar(kHScroll1, Qt::Horizontal, this, m_scale);
    m_VScroll1 = makeBar(kVScroll1, Qt::Vertical, this, m_scale);

    connect(m_Command1, &QPushButton::clicked, this, &CanvasWindow::Command1_Click);
    connect(m_Command5, &QPushButton::clicked, this, &CanvasWindow::Command5_Click);
    connect(m_Command4, &QPushButton::clicked, this, &CanvasWindow::Command4_Click);
    connect(m_Command3, &QPushButton::clicked, this, &CanvasWindow::Command3_Click);
    connect(m_Command2, &QPushButton::clicked, this, &CanvasWindow::Command2_Click);
    // valueChanged comes with every change of the value and, while tracking, with every
    // movement of the thumb.
    connect(m_VScroll1, &QScrollBar::valueChanged, this, &CanvasWindow::DoVScroll);
    connect(m_HScroll1, &QScrollBar::valueChanged, this, &CanvasWindow::DoHScroll);
    m_turnTimer.setSingleShot(true);
    m_turnTimer.setInterval(0);
    connect(&m_turnTimer, &QTimer::timeout, this, &CanvasWindow::drawPendingTurn);
    m_follower = new FileFollower(this);
    connect(m_follower, &FileFollower::changed, this, &CanvasWindow::redrawFromFiles);
    addKeys();
}

void CanvasWindow::addKeys() {
    // Window shortcuts come before the focused button, which would move the focus on the
    // arrow keys.
    auto key = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the window, its parent, owns it
    auto bar = [](QScrollBar* b, QAbstractSlider::SliderAction action) {
        return [b, action] { b->triggerAction(action); };
    };
    key(Qt::Key_PageUp, bar(m_VScroll1, QAbstractSlider::SliderPageStepSub));
    key(Qt::Key_PageDown, bar(m_VScroll1, QAbstractSlider::SliderPageStepAdd));
    key(Qt::Key_Home, bar(m_VScroll1, QAbstractSlider::SliderToMinimum));
    key(Qt::Key_End, bar(m_VScroll1, QAbstractSlider::SliderToMaximum));
    key(Qt::Key_Up, bar(m_VScroll1, QAbstractSlider::SliderSingleStepSub));
    key(Qt::Key_Down, bar(m_VScroll1, QAbstractSlider::SliderSingleStepAdd));
    key(Qt::Key_Left, bar(m_HScroll1, QAbstractSlider::SliderSingleStepSub));
    key(Qt::Key_Right, bar(m_HScroll1, QAbstractSlider::SliderSingleStepAdd));
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        // Only while the print button is offered: a page that runs over is not printed.
        if (!m_Command1->isHidden()) Command1_Click();
    });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] {
        if (!m_Command1->isHidden()) printWithDialog();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_C), &CanvasWindow::Command5_Click);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &CanvasWindow::Command4_Click);
    // Esc ends the turning of the graphs first, then goes back.
    key(Qt::Key_Escape, [this] {
        if (m_turning.turned() || m_turning.dragging())
            endTurning();
        else
            Command3_Click();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_Z), &CanvasWindow::undoTurning);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &CanvasWindow::writeAnglesBack);
    key(QKeySequence(Qt::CTRL | Qt::Key_L), &CanvasWindow::toggleFollowing);
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), &CanvasWindow::Command2_Click);

    wrapToolTips(*this);
    m_Command1->setToolTip(language::text(kPrintTip));
    m_Command5->setToolTip(language::text(kMetafileTip));
    m_Command4->setToolTip(language::text(kBitmapTip));
    m_Command3->setToolTip(language::text(kBackTip) + QLatin1Char('\n') + language::text(kTurnTip) +
                           QLatin1Char('\n') + language::text(kFollowTip));
    m_Command2->setToolTip(language::text(kExitTip));

    // Saving has a key and no button: the row of buttons stays as it is, and the buttons that
    // take the page out of the program tell of it.
    key(QKeySequence::Save, &CanvasWindow::saveToFile);
    for (QPushButton* b : {m_Command1, m_Command5, m_Command4})
        b->setToolTip(b->toolTip() + QLatin1Char('\n') + language::text(kSaveTip));
}

void CanvasWindow::wheelEvent(QWheelEvent* event) { scrollByWheel(*event); }

void CanvasWindow::scrollByWheel(QWheelEvent& wheel) {
    QWheelEvent* event = &wheel;
    // The wheel over the page (or anywhere in the window but the bars, which take their own)
    // scrolls as the bars' wheel does: the lines of one notch, each a small step. Shift turns
    // the vertical wheel sideways; a horizontal wheel scrolls sideways.
    QPoint delta = event->angleDelta();
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = {delta.y(), 0};
    m_wheelRest += delta;
    constexpr int kNotch = 120;
    const int lines = QApplication::wheelScrollLines();
    const int notchesY = m_wheelRest.y() / kNotch;
    const int notchesX = m_wheelRest.x() / kNotch;
    m_wheelRest -= QPoint(notchesX * kNotch, notchesY * kNotch);
    // A turn away from the user (positive) shows what lies above or to the left.
    if (notchesY != 0)
        m_VScroll1->setValue(m_VScroll1->value() - notchesY * lines * m_VScroll1->singleStep());
    if (notchesX != 0)
        m_HScroll1->setValue(m_HScroll1->value() - notchesX * lines * m_HScroll1->singleStep());
    event->accept();
}

CanvasWindow::~CanvasWindow() = default;

void CanvasWindow::setHorizontalBarHidden(bool hidden) { m_HScroll1->setHidden(hidden); }

void CanvasWindow::setView(float ViewW, float ViewH) {
    m_view.ViewW = ViewW;
    m_view.ViewH = ViewH;
    DoVScroll();
    DoHScroll();
}

void CanvasWindow::drawPage(const render::PageSlots& slots, render::TwipsPerPixel screen,
                            render::MessageSink* messages, const render::BeforeSlot& beforeSlot,
                            CancelWatch* watch) {
    m_slots = slots;
    m_screen = screen;
    m_turning.reset();
    syncAngles();
    m_drawnAngles = {};
    updateTitle();
    m_cancelled = false;
    QElapsedTimer clock;
    clock.start();
    LiveSurface live(
        *m_page.virtualCanvas,
        [this, watch] {
            m_virtualWindow->showProgress();
            if (watch != nullptr) watch->poll();
        },
        [&clock] { return clock.elapsed(); });
    const render::Target t =
        render::screenTarget(screen, *m_page.picture, &live, messages, m_page.pixelRatio);
    try {
        m_page.result = render::drawPage(slots, t, beforeSlot);
    } catch (const WorkCancelled&) {
        // The page keeps what was drawn so far.
        m_cancelled = true;
        m_page.result = {};
    }
    m_virtualWindow->showProgress();
    m_Picture1->update();
    m_Command1->setHidden(m_page.result.overflow);
}

void CanvasWindow::redraw(render::MessageSink* messages) {
    // The page picture is drawn anew where it stands: the bars, and so the part of the page
    // shown, do not move.
    m_redrawing = true;
    ++m_redraws;
    // The virtual canvas is not shown again: the mesh goes to the page picture alone.
    output::redrawScreenPicture(m_page, m_slots, m_screen, messages);
    if (m_band.hasBand()) {
        const PixelRect p = bandPixels(
            {m_band.SelX1(), m_band.SelY1(), m_band.DragX(), m_band.DragY()}, m_devicePerMm);
        m_page.picture->invertRectOutline(p.left, p.top, p.right, p.bottom, m_bandThickness);
    }
    m_Command1->setHidden(m_page.result.overflow);
    m_redrawing = false;
    m_Picture1->repaint();
}

void CanvasWindow::redrawFromFiles() {
    // A print looks at its events while it runs, and a drawing shows its message boxes: the
    // page they use is drawn again once they are over.
    if (m_redrawing || m_printing) {
        m_filesPending = true;
        return;
    }
    do {
        m_filesPending = false;
        BoxMessages messages(m_dialogs, this);
        redraw(&messages);
        messages.showPageCheck(this);
    } while (m_filesPending);
    if (m_turnPending) drawPendingTurn();
}

void CanvasWindow::setFollowSetting(store::FollowSetting* setting) {
    m_followSetting = setting;
    m_follows = setting != nullptr && setting->follows();
    startFollowing();
}

bool CanvasWindow::followsFiles() const { return m_follows; }

void CanvasWindow::startFollowing() {
    if (!m_follows) {
        m_follower->stop();
    } else {
        QStringList files;
        for (const render::SlotFiles& slot : m_slots)
            for (const model::Source* f : {&slot.format, &slot.numeric, &slot.comment})
                if (!f->empty() && !f->path().empty())
                    files.append(QString::fromStdString(f->path()));
        m_follower->follow(files);
    }
    updateTitle();
}

void CanvasWindow::toggleFollowing() {
    m_follows = !m_follows;
    startFollowing();
    // The page drawn when following begins is the files as they are now.
    if (m_follows) redrawFromFiles();
    if (m_followSetting == nullptr) return;
    if (const auto error = m_followSetting->store(m_follows))
        m_dialogs.warning(
            this, language::text(model::text::kSettingErrorTitle),
            language::text(kFollowSettingErrorText) + QStringLiteral("\n\n") + *error);
}

void CanvasWindow::syncAngles() {
    for (std::size_t i = 0; i < m_slots.size(); ++i) m_slots[i].angles = m_turning.shown()[i];
}

void CanvasWindow::updateTitle() {
    QString title = language::text(kCanvasTitle);
    const int slot = m_turning.dragging() ? m_turning.slot() : m_turning.lastSlot();
    if (slot >= 0) {
        if (const auto& a = m_turning.shown()[static_cast<std::size_t>(slot)])
            title += language::text(kTurnedTitle)
                         .arg(QChar(u'A' + slot))
                         .arg(QString::fromStdString(model::angleText(a->FXD)))
                         .arg(QString::fromStdString(model::angleText(a->FYD)));
    }
    if (!m_follows && m_followSetting != nullptr) title += language::text(kNotFollowingTitle);
    if (m_copyPercent >= 0) title += language::text(kCopyingTitle).arg(m_copyPercent);
    if (title != windowTitle()) setWindowTitle(title);
}

bool CanvasWindow::turnPress(float x, float y) {
    const int slot = render::slotAt(m_page.result, x, y);
    if (slot < 0) return false;
    const render::SlotFiles& files = m_slots[static_cast<std::size_t>(slot)];
    // The angles as the file gives them, after its checks; a file whose angles cannot be read
    // has nothing to turn.
    const model::FormatReadResult read = model::readFormat(files.format, {});
    if (!read.placed) return false;
    m_turning.begin(slot, {read.data.FXD, read.data.FYD}, x, y);
    m_overflowBeforeTurn = m_page.result.overflow;
    updateTitle();
    return true;
}

void CanvasWindow::turnMove(float x, float y) {
    if (!m_turning.move(x, y)) return;
    syncAngles();
    updateTitle();
    if (!m_turnTimer.isActive()) m_turnTimer.start();
}

void CanvasWindow::turnRelease(float x, float y) {
    turnMove(x, y);
    m_turning.end();
    drawPendingTurn();
    updateTitle();
    // The drawing run's page check, once the graph rests: the print button is gone.
    if (m_page.result.overflow && !m_overflowBeforeTurn && !m_redrawing)
        m_dialogs.warning(this, language::text(model::text::kPageOverflowTitle),
                          language::text(model::text::kPageOverflow));
}

void CanvasWindow::drawPendingTurn() {
    m_turnTimer.stop();
    std::array<std::optional<render::ViewAngles>, 6> drawn;
    for (std::size_t i = 0; i < m_slots.size(); ++i) drawn[i] = m_slots[i].angles;
    if (m_redrawing || m_printing) {
        // Drawn when the work under way is over (a message box of it may be open).
        m_turnPending = true;
        return;
    }
    m_turnPending = false;
    if (drawn == m_drawnAngles) return;
    m_drawnAngles = drawn;
    // The files' messages were shown when the page was drawn from them.
    redraw(nullptr);
    if (m_filesPending) redrawFromFiles();
}

void CanvasWindow::undoTurning() {
    if (m_turning.undo() < 0) return;
    syncAngles();
    updateTitle();
    drawPendingTurn();
}

void CanvasWindow::endTurning() {
    m_turning.reset();
    syncAngles();
    updateTitle();
    drawPendingTurn();
}

void CanvasWindow::writeAnglesBack() {
    const int slot = m_turning.lastSlot();
    if (slot < 0 || m_turning.dragging()) return;
    const auto& angles = m_turning.shown()[static_cast<std::size_t>(slot)];
    const std::string& path = m_slots[static_cast<std::size_t>(slot)].format.path();
    if (!angles || path.empty()) return;
    const QString file = QString::fromStdString(path);
    const QString text = language::text(kWriteAnglesText)
                             .arg(QChar(u'A' + slot))
                             .arg(QFileInfo(file).fileName())
                             .arg(QString::fromStdString(model::angleText(angles->FXD)))
                             .arg(QString::fromStdString(model::angleText(angles->FYD)));
    if (!m_dialogs.confirm(this, language::text(kWriteAnglesTitle), text)) return;
    const std::string error = model::writeAngles(path, angles->FXD, angles->FYD);
    if (!error.empty())
        m_dialogs.warning(this, language::text(model::text::kSaveErrorTitle),
                          language::text(kWriteAnglesErrorText),
                          file + QLatin1Char('\n') + shownReason(error));
}

ScrollValues CanvasWindow::scrollValues() const {
    return {m_VScroll1->value(), m_HScroll1->value()};
}

void CanvasWindow::DoVScroll() {
    m_Picture1->move(m_Picture1->x(), m_scale.y(pictureTop(m_view, m_VScroll1->value())));
}

void CanvasWindow::DoHScroll() {
    m_Picture1->move(m_scale.x(pictureLeft(m_view, m_HScroll1->value())), m_Picture1->y());
}

void CanvasWindow::invert(const std::vector<BandRect>& rects) {
    for (const BandRect& r : rects) {
        const PixelRect p = bandPixels(r, m_devicePerMm);
        m_page.picture->invertRectOutline(p.left, p.top, p.right, p.bottom, m_bandThickness);
    }
    if (!rects.empty()) m_Picture1->update();
}

void CanvasWindow::eraseBand() { invert(m_band.erase()); }

QImage CanvasWindow::pictureWithoutBand() {
    if (!m_band.hasBand()) return m_page.picture->image().copy();
    // The band stays on the screen: it is taken off the picture only while the picture is
    // copied, with no event handled in between.
    const PixelRect p =
        bandPixels({m_band.SelX1(), m_band.SelY1(), m_band.DragX(), m_band.DragY()}, m_devicePerMm);
    m_page.picture->invertRectOutline(p.left, p.top, p.right, p.bottom, m_bandThickness);
    QImage copy = m_page.picture->image().copy();
    m_page.picture->invertRectOutline(p.left, p.top, p.right, p.bottom, m_bandThickness);
    return copy;
}

void CanvasWindow::Picture1_MouseDown(int /*button*/, float x, float y) {
    invert(m_band.press(x, y));
}

void CanvasWindow::Picture1_MouseMove(int button, float x, float y) {
    const std::vector<BandRect> strokes = m_band.move(button, x, y);
    if (strokes.empty()) return;
    invert(strokes);
    // Both bars are judged from where they stood before either of them moves.
    const ScrollValues before = scrollValues();
    const ScrollValues over = autoScroll(m_view, before, x, y);
    // Past the visible edge of the page the page scrolls towards the pointer as well.
    const ScrollValues after = edgeScroll(m_view, before, over, x, y);
    if (after.vertical != before.vertical) m_VScroll1->setValue(after.vertical);
    if (after.horizontal != before.horizontal) m_HScroll1->setValue(after.horizontal);
    m_Picture1->repaint();
}

void CanvasWindow::Picture1_MouseUp(int /*button*/, float x, float y) {
    m_band.release(x, y, isOverABar(m_view, scrollValues(), x, y));
}

void CanvasWindow::Command1_Click() {
    const std::unique_ptr<QPrinter> printer = m_printers ? m_printers() : output::defaultPrinter();
    if (!printer) {
        m_dialogs.warning(this, language::text(model::text::kPrintErrorTitle),
                          language::text(model::text::kNoPrinterText));
        return;
    }
    print(*printer);
}

void CanvasWindow::printWithDialog() {
    // The dialog starts at the default printer; without one it offers what the system has.
    std::unique_ptr<QPrinter> printer = m_printers ? m_printers() : output::defaultPrinter();
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const bool chosen = m_printDialog ? m_printDialog(*printer) : [&] {
        QPrintDialog dialog(printer.get(), this);
        dialog.setWindowTitle(language::text(kPrintDialogTitle));
        // One page, whole: the choices that matter are the printer, the copies and the paper.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (chosen) print(*printer);
}

void CanvasWindow::workOver() {
    m_printing = false;
    if (m_filesPending) redrawFromFiles();
    if (m_turnPending) drawPendingTurn();
}

void CanvasWindow::print(QPrinter& printer) {
    eraseBand();
    const QString caption = m_Command1->text();
    m_Command1->setText(language::text(kWorkingCaption));
    m_Command1->repaint();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // A change of the page's files that comes meanwhile is drawn once the work is over and its
    // watch is gone.
    m_printing = true;
    const auto worked = qScopeGuard([this] { workOver(); });
    // Esc or closing the window stops the print; nothing else reaches the window meanwhile.
    // The page is drawn on a thread of its own, so that the windows repaint and a cancel is
    // seen at once, at any moment of the print.
    CancelWatch watch({this, m_virtualWindow.get()});
    const render::TwipsPerPixel screen = m_scale.twipsPerPixel();
    // Printer fonts are fitted on a picture of the work's own, equal to the page picture.
    const std::shared_ptr<surface::QtRasterSurface> measure =
        output::makeScreenPicture(screen, m_page.pixelRatio);
    output::PrintOutcome outcome;
    BackgroundWork work([&outcome, &printer, measure, screen, slots = m_slots](WorkControl& c) {
        outcome = output::printOn(
            printer, slots, screen, *measure, [&c] { c.check(); }, [&c] { c.commit(); });
    });
    const BackgroundWork::End end = work.run(watch);
    QGuiApplication::restoreOverrideCursor();
    if (end == BackgroundWork::End::Cancelled || work.stopped()) {
        m_Command1->setText(caption);
        m_printCancelled = true;
        m_dialogs.warning(this, language::text(model::text::kPrintCancelledTitle),
                          language::text(model::text::kPrintCancelledText));
        work.finish();
        watch.drain();
        return;
    }
    watch.drain();
    m_printCancelled = false;
    m_Command1->setText(caption);
    try {
        work.rethrow();
    } catch (const std::bad_alloc&) {
        showNoMemory();
        return;
    }
    if (!outcome.printed) {
        // Nothing was printed: the button says what it said before.
        m_dialogs.warning(this, language::text(model::text::kPrintErrorTitle), outcome.message);
        return;
    }
    m_Command1->setText(language::text(kReprintCaption));
}

void CanvasWindow::Command5_Click() {
    m_Command5->setText(language::text(kWorkingCaption));
    m_Command5->repaint();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // A change of the page's files that comes meanwhile is drawn once the work is over and its
    // watch is gone.
    m_printing = true;
    const auto worked = qScopeGuard([this] { workOver(); });
    // As a print: recorded on a thread of its own, Esc stops it, the clipboard changes only
    // when the whole copy is made. The title tells how far it is.
    CancelWatch watch({this, m_virtualWindow.get()});
    const render::TwipsPerPixel screen = m_scale.twipsPerPixel();
    const render::MetaWindow window = render::MetaScl(m_band.selection());
    output::MetafileFlavours flavours;
    BackgroundWork work(
        [&flavours, screen, selection = m_band.selection(), slots = m_slots](WorkControl& c) {
            flavours = output::pageFlavours(
                slots, selection, screen, [&c] { c.check(); },
                [&c](int permille) { c.progress(permille); });
            c.check();
        });
    const auto showProgress = [this](int permille) {
        const int percent = permille / 10;
        if (percent == m_copyPercent) return;
        m_copyPercent = percent;
        updateTitle();
    };
    showProgress(0);
    const BackgroundWork::End end = work.run(watch, showProgress);
    m_copyPercent = -1;
    updateTitle();
    QGuiApplication::restoreOverrideCursor();
    m_Command5->setText(language::text(kCanvasButtons[1].caption));
    if (end == BackgroundWork::End::Cancelled || work.stopped()) {
        m_dialogs.warning(this, language::text(model::text::kCopyCancelledTitle),
                          language::text(model::text::kCopyCancelledText));
        work.finish();
        watch.drain();
        return;
    }
    watch.drain();
    try {
        work.rethrow();
        m_MetaPict = output::metaPictOf(window);
        output::SetMetaFileData(*QGuiApplication::clipboard(), flavours);
    } catch (const std::bad_alloc&) {
        // The clipboard keeps what it held.
        showNoMemory();
    } catch (const output::MetafileTooLarge&) {
        m_dialogs.warning(this, language::text(model::text::kMetafileTooLargeTitle),
                          language::text(model::text::kMetafileTooLargeText));
    }
}

void CanvasWindow::showNoMemory() {
    model::renewMemoryReserve();
    m_dialogs.warning(this, language::text(model::text::kNoMemoryTitle),
                      language::text(model::text::kNoMemoryText));
}

void CanvasWindow::Command4_Click() {
    // The copy shows no band.
    eraseBand();
    m_Command4->setText(QStringLiteral("BitMap"));
    output::copyBitmap(*QGuiApplication::clipboard(), m_page.picture->image());
}

void CanvasWindow::saveToFile() {
    FileSaveDialog fileDialog;
    SaveDialog& dialog = m_saveDialog != nullptr ? *m_saveDialog : fileDialog;
    std::unique_ptr<store::SaveSetting> userSetting;
    if (m_saveSetting == nullptr) userSetting = std::make_unique<store::SaveSetting>();
    store::SaveSetting& setting = m_saveSetting != nullptr ? *m_saveSetting : *userSetting;

    SaveQuestion question;
    question.folder = setting.folder();
    // The first time, or when that folder is gone: where the program was started, as the
    // file browsers start.
    if (question.folder.isEmpty() || !QFileInfo(question.folder).isDir())
        question.folder = QDir::currentPath();
    question.type = saveTypeIndex(setting.type());
    question.fileName = QStringLiteral("karvo");
    for (const render::SlotFiles& slot : m_slots) {
        if (slot.format.empty()) continue;
        question.fileName =
            QFileInfo(QString::fromStdString(slot.format.path())).completeBaseName();
        break;
    }
    const std::optional<SaveAnswer> asked = dialog.ask(this, question);
    if (!asked) return;
    const SaveAnswer answer = resolveSaveAnswer(*asked);
    const SaveType& type = kSaveTypes[answer.type];

    output::PageFileOptions options;
    options.kind = type.kind;
    options.screen = m_scale.twipsPerPixel();
    options.pixelRatio = m_page.pixelRatio;
    options.selection = m_band.selection();
    options.lines = type.lines;
    QImage picture;
    if (type.kind == output::PageFileKind::Png) {
        options.pictureOfSelection = true;
        if (type.printerDpi > 0) {
            options.printerPicture = true;
            options.printerDpi = type.printerDpi;
        } else {
            picture = pictureWithoutBand();
            options.picture = &picture;
        }
    }
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const std::optional<std::string> failure =
        output::writePageFile(answer.path.toStdString(), m_slots, options);
    QGuiApplication::restoreOverrideCursor();
    if (failure) {
        m_dialogs.warning(this, language::text(model::text::kSaveErrorTitle),
                          language::text(model::text::kSaveErrorText),
                          answer.path + QLatin1Char('\n') + shownReason(*failure));
        return;
    }
    // Told as a canvas size that cannot be stored is: the file is saved all the same.
    if (const auto error = setting.store(
            QFileInfo(answer.path).absolutePath(),
            QString::fromUtf8(type.id.data(), static_cast<qsizetype>(type.id.size()))))
        m_dialogs.warning(
            this, language::text(model::text::kSettingErrorTitle),
            language::text(model::text::kSaveSettingErrorText) + QStringLiteral("\n\n") + *error);
}

void CanvasWindow::Command3_Click() {
    eraseBand();
    Q_EMIT backRequested();
}

void CanvasWindow::Command2_Click() { Q_EMIT exitRequested(); }

void CanvasWindow::closeEvent(QCloseEvent* event) {
    // Closing the window through its frame goes back to the main window, as "戻る" does: the
    // main window would otherwise stay hidden with no way to reach it.
    event->ignore();
    Command3_Click();
}

}  // namespace karvo::ui
