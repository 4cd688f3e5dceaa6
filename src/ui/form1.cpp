// SPDX-License-Identifier: MIT
// The main window: layout, the actions of its controls, and its start-up.
#include "ui/form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <new>
#include <string>

#include "japanese/faces.h"
#include "language/language.h"
#include "model/memory_shortage.h"
#include "model/messages.h"
#include "painter/qt_fonts.h"
#include "ui/canvas_sizes.h"
#include "ui/tool_tips.h"

namespace karvo::ui {

namespace {

// The local file of a drop: the first URL when it names a file on this machine.
QString droppedFile(const QMimeData* data) {
    // A drag without URLs, such as plain text, gives an empty string, and the callers read that as
    // a refusal.
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts. Of several dropped files the rest are ignored, and a remote first
    // URL refuses the whole drop even if a local file follows it.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
    return QDir::cleanPath(urls.first().toLocalFile());
}

// Takes a drag or a drop of a file: the box keeps the file's name and the file stays where it
// is, so the drop is a copy (or a link, where the source offers only that), never a move,
// after which the source (a file manager) would take the file away. A source that offers
// neither is refused. Whether it was taken.
bool takeFile(QDropEvent* event) {
    // The source's own proposal wins when it is a copy or a link. Otherwise copy is tried before
    // link: a file manager that proposes a move but offers move and copy gets a copy.
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction proposed = event->proposedAction();
    Qt::DropAction action = Qt::IgnoreAction;
    if (proposed == Qt::CopyAction || proposed == Qt::LinkAction) {
        action = proposed;
    } else if (offered.testFlag(Qt::CopyAction)) {
        action = Qt::CopyAction;
    } else if (offered.testFlag(Qt::LinkAction)) {
        action = Qt::LinkAction;
    }
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    // The action is set explicitly because accepting alone would leave the proposed one in force,
    // and that may be a move.
    event->setDropAction(action);
    event->accept();
    return true;
}

// A slot box: a click empties it and makes it the box that waits for a file; a file dropped
// on it fills it. Its tooltip is the whole path, which the box may be too narrow to show.
class SlotBox : public QLineEdit {
  public:
    // The box knows neither its number nor the window. Both callbacks come from buildLayout, which
    // binds the number into them.
    SlotBox(QWidget* parent, std::function<void()> clicked,
            std::function<void(const QString&)> dropped)
        : QLineEdit(parent), m_clicked(std::move(clicked)), m_dropped(std::move(dropped)) {
        // textChanged fires for typing, clear() and setText() alike, so the tooltip follows every
        // way the text can change, and an emptied box loses its tooltip.
        connect(this, &QLineEdit::textChanged, this,
                [this](const QString& text) { setToolTip(text); });
    }

  protected:
    // The base class handles the press first, so focus and cursor are settled before the callback
    // empties the box. The button is not checked: a right press empties it too.
    void mousePressEvent(QMouseEvent* event) override {
        QLineEdit::mousePressEvent(event);
        m_clicked();
    }
    // Only files are taken, never dragged text.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (droppedFile(event->mimeData()).isEmpty()) return event->ignore();
        takeFile(event);
    }
    // Each move event carries its own answer, so the test and the choice of action are repeated
    // here just as on entering.
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (droppedFile(event->mimeData()).isEmpty()) return event->ignore();
        takeFile(event);
    }
    void dropEvent(QDropEvent* event) override {
        const QString path = droppedFile(event->mimeData());
        if (path.isEmpty()) return event->ignore();
        // The callback runs only after the drop was accepted, so a refused drop leaves the box's
        // text unchanged.
        if (takeFile(event)) m_dropped(path);
    }

  private:
    std::function<void()> m_clicked;
    std::function<void(const QString&)> m_dropped;
};

// One row of the browser table in buildLayout: the browser's setup, then the places of its four
// controls and of the small button beside it.
struct BrowserLayout {
    FileBrowser::Setup setup;
    QRect pattern, files, drive, dirs, button;  // twips
};

// The size is a double because one caller asks for 8.25 points, which the integer setter could not
// hold.
QFont face(std::string_view name, double points, bool bold) {
    QFont font(surface::resolvedFamily(name));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

Form1::Form1(const store::StockFiles& stocks, store::SizeSetting& size, Form1Options options)
    : m_stocks(stocks),
      m_size(size),
      m_options(std::move(options)),
      m_scale(TwipScale::ofPrimaryScreen()) {
    if (m_options.dialogs == nullptr) m_ownDialogs = std::make_unique<MessageBoxDialogs>();
    if (!m_options.driveRoots) m_options.driveRoots = &mountedRoots;
    if (m_options.startFolder.isEmpty()) m_options.startFolder = QDir::currentPath();
    m_folders = std::make_unique<DriveFolders>(m_options.driveRoots);
    setObjectName(QStringLiteral("Form1"));
    // A file dropped anywhere on the window fills the armed slot box.
    setAcceptDrops(true);
    buildLayout();

    // Start-up: the windows' places, the caption, the small buttons, the size, the selection.
    move(m_scale.point(1000, 1000));
    m_help = std::make_unique<Form4>(m_options.manualPlaces, dialogs(), m_options.printers);
    m_help->move(m_scale.point(1000, 500));
    connect(m_help.get(), &Form4::backRequested, this, [this] {
        m_help->hide();
        show();
    });
    m_CanvasLeft = 1000;
    m_CanvasTop = 500;
    setWindowTitle(language::text(kForm1Caption));
    m_Command4->setText(QStringLiteral("▲"));
    m_Command5->setText(QStringLiteral("▲"));
    m_Command6->setText(QStringLiteral("◆"));
    restoreSize();
    restoreSelection();
}

Form1::~Form1() = default;

void Form1::buildLayout() {
    setFont(face(japanese::kFaceGothicP, 9, false));
    setFixedSize(m_scale.size(9075, 6705));

    auto button = [&](const char* name, const QString& caption, QRect twips) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(m_scale.rect(twips.x(), twips.y(), twips.width(), twips.height()));
        b->setAutoDefault(false);
        return b;
    };
    m_Command1 = button("Command1", language::text(kDrawCaption), {240, 120, 975, 375});
    m_Command2 = button("Command2", language::text(kExitCaption), {1560, 120, 972, 372});
    m_Command3 = button("Command3", language::text(kHelpCaption), {2880, 120, 972, 372});
    m_Command7 = button("Command7", sizeCaption(kCanvasSizes[0]), {4200, 120, 975, 375});

    auto label = [&](const char* name, const QString& text, QRect twips,
                     std::string_view faceName) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(m_scale.rect(twips.x(), twips.y(), twips.width(), twips.height()));
        l->setFont(face(faceName, 9, true));
        return l;
    };
    label("Label1", language::text(kFormatLabel), {120, 720, 1935, 255}, japanese::kFaceGothicP);
    label("Label2", language::text(kNumericLabel), {120, 2760, 2055, 255}, japanese::kFaceGothic);
    label("Label3", language::text(kCommentLabel), {120, 4800, 2295, 255}, japanese::kFaceGothic);

    // Slot boxes: the tens digit is the kind, the units digit the slot; each kind's column
    // starts 240 twips below its label.
    const int firstTop[3] = {960, 3000, 5040};
    for (int kind = 1; kind <= 3; ++kind) {
        for (int slot = 1; slot <= 6; ++slot) {
            const int number = kind * 10 + slot;
            auto* box = new SlotBox(
                this, [this, number] { slotBoxClicked(number); },
                [this, number](const QString& path) { fileDropped(number, path); });
            box->setObjectName(QStringLiteral("Text%1").arg(number));
            const int top = firstTop[kind - 1] + 240 * (slot - 1);
            // The boxes of slots E and F are a little smaller.
            const bool small = slot >= 5;
            box->setGeometry(m_scale.rect(120, top, small ? 3852 : 3855, small ? 264 : 270));
            m_slotBoxes[static_cast<std::size_t>((kind - 1) * 6 + slot - 1)] = box;
        }
    }

    const BrowserLayout browsers[3] = {
        {{1, "*.dat", "*.dat", "*.dat", m_options.startFolder},
         {4080, 600, 1695, 270},
         {4080, 960, 1695, 1350},
         {5880, 600, 2292, 276},
         {5880, 960, 3015, 1560},
         {8280, 600, 375, 255}},
        {{2, "*.dat2", "*.dat", "*.dat", m_options.startFolder},
         {4080, 2640, 1815, 270},
         {4080, 3000, 1815, 1350},
         {6000, 2640, 2172, 276},
         {6000, 3000, 2895, 1560},
         {8280, 2640, 375, 255}},
        {{3, "*.txt", "*.dat;*.txt", "*.txt", m_options.startFolder},
         {4080, 4680, 1815, 270},
         {4080, 5040, 1815, 1350},
         {6000, 4680, 2172, 276},
         {6000, 5040, 2895, 1560},
         {8280, 4680, 375, 255}},
    };
    auto place = [&](QWidget* w, QRect twips) {
        w->setGeometry(m_scale.rect(twips.x(), twips.y(), twips.width(), twips.height()));
    };
    const char* smallButtons[3] = {"Command6", "Command4", "Command5"};
    QPushButton** smallButtonMembers[3] = {&m_Command6, &m_Command4, &m_Command5};
    for (int i = 0; i < 3; ++i) {
        const BrowserLayout& b = browsers[i];
        auto* browser = new FileBrowser(*this, b.setup, *m_folders);
        place(browser->patternBox(), b.pattern);
        place(browser->fileList(), b.files);
        place(browser->driveList(), b.drive);
        place(browser->dirList(), b.dirs);
        const int kind = i + 1;
        connect(browser, &FileBrowser::fileClicked, this,
                [this, kind](const QString& path) { fileClicked(kind, path); });
        m_browsers[static_cast<std::size_t>(i)] = browser;
        *smallButtonMembers[i] = button(smallButtons[i], QString(), b.button);
    }
    const QFont small = face(japanese::kFaceGothic, 8.25, false);
    m_Command4->setFont(small);
    m_Command5->setFont(small);

    // Keys, shown in the tooltips. Return in a file list assigns the file (FileBrowser).
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &Form1::helpClicked);
    auto* exit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(exit, &QShortcut::activated, this, &Form1::exitRequested);
    wrapToolTips(*this);
    m_Command1->setToolTip(language::text(kDrawTip));
    m_Command7->setToolTip(language::text(kSizeTip));
    m_Command2->setToolTip(language::text(kExitTip));
    m_Command3->setToolTip(language::text(kHelpTip));
    for (FileBrowser* b : m_browsers) b->fileList()->setToolTip(language::text(kFileListTip));

    connect(m_Command1, &QPushButton::clicked, this, &Form1::drawClicked);
    connect(m_Command2, &QPushButton::clicked, this, &Form1::exitRequested);
    connect(m_Command3, &QPushButton::clicked, this, &Form1::helpClicked);
    connect(m_Command7, &QPushButton::clicked, this, &Form1::sizeClicked);
    connect(m_Command4, &QPushButton::clicked, this, [this] { browser(2).takeFrom(browser(1)); });
    connect(m_Command5, &QPushButton::clicked, this, [this] { browser(3).takeFrom(browser(2)); });
    connect(m_Command6, &QPushButton::clicked, this, [this] {
        for (FileBrowser* b : m_browsers) {
            b->refreshDirectories();
            b->refreshFiles();
        }
    });
}

// Numbers start at 1. A number outside 1 to 3 makes at() throw: 0 becomes -1, which turns into a
// huge unsigned index.
FileBrowser& Form1::browser(int number) const {
    return *m_browsers.at(static_cast<std::size_t>(number - 1));
}

// Any number that is not a box gives null: 0 has kind 0, and 17 has slot 7. selectBox relies on
// this, since 0 stands for no armed box.
QLineEdit* Form1::slotBox(int number) const {
    const int kind = number / 10, slot = number % 10;
    if (kind < 1 || kind > 3 || slot < 1 || slot > 6) return nullptr;
    return m_slotBoxes[static_cast<std::size_t>((kind - 1) * 6 + slot - 1)];
}

// Each page slot gathers one box of each kind: the first is read from boxes 11, 21 and 31. The
// boxes are the only record of the chosen files, so typed text counts as well.
render::PageSlots Form1::pageSlots() const {
    render::PageSlots slots;
    for (int slot = 1; slot <= 6; ++slot) {
        slots[static_cast<std::size_t>(slot - 1)] = render::slotFiles(
            slotBox(10 + slot)->text().toStdString(), slotBox(20 + slot)->text().toStdString(),
            slotBox(30 + slot)->text().toStdString());
    }
    return slots;
}

Dialogs& Form1::dialogs() const { return m_options.dialogs ? *m_options.dialogs : *m_ownDialogs; }

void Form1::restoreSize() {
    const QString stored = m_size.read();
    // No stored value reads as "0", which is size A; anything else unknown keeps the caption.
    if (stored == QLatin1String("0")) {
        m_sizeIndex = 0;
        m_Command7->setText(sizeCaption(kCanvasSizes[0]));
        return;
    }
    for (std::size_t i = 0; i < kCanvasSizes.size(); ++i) {
        if (stored != QString(QLatin1Char(kCanvasSizes[i].letter))) continue;
        m_sizeIndex = i;
        m_Command7->setText(sizeCaption(kCanvasSizes[i]));
    }
}

void Form1::restoreSelection() {
    for (int number = 1; number <= store::kStockFileCount; ++number) {
        const std::optional<store::StockFile> stock = m_stocks.read(number);
        // Without a stock file this browser and its six boxes stay as built, and the next number
        // is still tried.
        if (!stock) continue;
        FileBrowser& b = browser(number);
        // Each step that fails leaves its control as it was; the next line is still applied.
        if (stock->drive) b.chooseDrive(*stock->drive);
        if (stock->directory) b.chooseDirectory(*stock->directory);
        if (stock->pattern) b.restorePattern(*stock->pattern);
        // At most six paths are used. A shorter list leaves the remaining boxes untouched, and
        // index 0 of stock 3 goes to box 31. Setting the text here arms no box.
        for (std::size_t i = 0; i < stock->slotPaths.size() && i < 6; ++i)
            slotBox(number * 10 + static_cast<int>(i) + 1)->setText(stock->slotPaths[i]);
    }
}

// The box is emptied before it is armed, because the placeholder hint shows only in an empty box.
void Form1::slotBoxClicked(int number) {
    slotBox(number)->clear();
    selectBox(number);
}

void Form1::fileClicked(int kind, const QString& path) {
    // With box 23 armed, 23 / 10 = 2, so only browser 2 can fill it. With none armed the quotient
    // is 0, which matches no kind, and the click is ignored.
    if (m_SelectedBox / 10 != kind) return;
    slotBox(m_SelectedBox)->setText(path);
    // Disarming keeps a second click in the list from overwriting the path just set.
    selectBox(0);
}

void Form1::fileDropped(int number, const QString& path) {
    slotBox(number)->setText(path);
    // A drop on another box leaves the armed one waiting. Only filling the armed box itself ends
    // the wait.
    if (m_SelectedBox == number) selectBox(0);
}

void Form1::selectBox(int number) {
    // The armed box is marked: another background and a hint where the file comes from.
    if (QLineEdit* old = slotBox(m_SelectedBox)) {
        old->setPalette(QPalette());
        old->setPlaceholderText(QString());
    }
    m_SelectedBox = static_cast<std::int16_t>(number);
    if (QLineEdit* armed = slotBox(number)) {
        QPalette palette = armed->palette();
        palette.setColor(QPalette::Base, kArmedBoxColor);
        armed->setPalette(palette);
        armed->setPlaceholderText(language::text(kArmedBoxHint));
    }
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    // Unlike a slot box, the window has no target of its own, so without an armed box it refuses
    // files too.
    if (m_SelectedBox == 0 || droppedFile(event->mimeData()).isEmpty()) return event->ignore();
    takeFile(event);
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
    if (m_SelectedBox == 0 || droppedFile(event->mimeData()).isEmpty()) return event->ignore();
    takeFile(event);
}

void Form1::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (m_SelectedBox == 0 || path.isEmpty()) return event->ignore();
    // The number is passed as a copy and equals m_SelectedBox, so fileDropped fills the armed box
    // and then disarms it.
    if (takeFile(event)) fileDropped(m_SelectedBox, path);
}

void Form1::sizeClicked() {
    m_sizeIndex = (m_sizeIndex + 1) % kCanvasSizes.size();
    const CanvasSize& next = kCanvasSizes[m_sizeIndex];
    m_Command7->setText(sizeCaption(next));
    // Told as a stock file that cannot be written is: the size changes all the same.
    if (const auto error = m_size.store(QString(QLatin1Char(next.letter))))
        dialogs().warning(
            this, language::text(model::text::kSettingErrorTitle),
            language::text(model::text::kSettingErrorText) + QStringLiteral("\n\n") + *error);
}

void Form1::helpClicked() {
    // Loading comes first, so a failure is reported while this window is still shown. The result
    // is not needed: the help window opens either way and then holds the reason as its text.
    m_help->loadManual();
    hide();
    m_help->show();
}

void Form1::drawClicked() {
    DrawingRequest request;
    request.slots = pageSlots();
    for (int i = 0; i < store::kStockFileCount; ++i) {
        const FileBrowser& b = browser(i + 1);
        request.heads[static_cast<std::size_t>(i)] = {b.drive(), b.directory(), b.patternText()};
    }
    request.size = kCanvasSizes[m_sizeIndex];
    request.canvasLeft = m_CanvasLeft;
    request.canvasTop = m_CanvasTop;
    request.follow = m_options.follow;
    if (m_canvas) m_canvas.release()->deleteLater();
    try {
        m_canvas = runDrawing(*this, request, m_view, m_stocks, dialogs(), m_scale);
    } catch (const std::bad_alloc&) {
        // The run's windows went with it and the stock files stay as they were: the main
        // window goes on, with the selection it had.
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
        model::renewMemoryReserve();
        show();
        dialogs().warning(this, language::text(model::text::kNoMemoryTitle),
                          language::text(model::text::kNoMemoryText));
        return;
    }
    connect(m_canvas.get(), &CanvasWindow::backRequested, this, &Form1::canvasBack);
    connect(m_canvas.get(), &CanvasWindow::exitRequested, this, &Form1::exitRequested);
}

void Form1::canvasBack() {
    // m_canvas is released below, so a second back request finds it empty and does nothing.
    if (!m_canvas) return;
    // The position is read while the window still exists and turned from pixels into twips, the
    // unit in which drawClicked passes it to the next canvas.
    m_CanvasLeft = static_cast<float>(m_scale.twipsX(m_canvas->pos().x()));
    m_CanvasTop = static_cast<float>(m_scale.twipsY(m_canvas->pos().y()));
    // The window is answering its own button: it goes when that is done.
    CanvasWindow* canvas = m_canvas.release();
    canvas->hide();
    // The virtual canvas window is hidden by its own call, and before the deletion, since it is
    // reached through the canvas.
    canvas->virtualCanvasWindow().hide();
    canvas->deleteLater();
    show();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Accepting lets this window close. Ending the program is left to whoever receives the signal,
    // the same one the exit button and Ctrl+Q send.
    event->accept();
    Q_EMIT exitRequested();
}

}  // namespace karvo::ui
