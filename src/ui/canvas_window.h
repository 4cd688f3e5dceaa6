// SPDX-License-Identifier: MIT
// The canvas window "KVO Canvas" (Form2), a viewport with scroll bars onto the page the drawing
// run has drawn, with the rubber band, print and clipboard export; and the virtual canvas
// window "Virtual Canvas" (Form5) that shows the mesh while the run draws.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPrinter>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "output/clipboard_export.h"
#include "output/page_jobs.h"
#include "output/print_run.h"
#include "render/page_run.h"
#include "ui/cancel_watch.h"
#include "ui/canvas_geometry.h"
#include "ui/dialogs.h"
#include "ui/page_turning.h"
#include "ui/save_dialog.h"
#include "ui/twips.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QWheelEvent;

namespace karvo::store {
class FollowSetting;
class SaveSetting;
}  // namespace karvo::store

namespace karvo::ui {

class FileFollower;

/// A widget that shows one picture at its own size, as the page picture and the virtual canvas
/// keep it. The image belongs to the caller and must outlive the widget.
class PagePicture : public QWidget {
    Q_OBJECT
  public:
    /// Shows `image`, whose pixels are device pixels at `pixelRatio` device pixels per pixel:
    /// on a screen of that ratio each of them is one pixel of the screen, nothing is scaled.
    PagePicture(const QImage& image, float pixelRatio, QWidget* parent);
    [[nodiscard]] QSize sizeHint() const override;

    /// The size in (device-independent) pixels of a picture of `image`'s size in device pixels
    /// at `pixelRatio`, each side rounded to the nearest pixel.
    [[nodiscard]] static QSize layoutSize(const QImage& image, float pixelRatio);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage& m_image;
    float m_ratio;
};

/// The virtual canvas window: a client area of the page's size showing the virtual canvas.
/// It is shown while the drawing run draws and is destroyed with the canvas window; closing it
/// through its frame does nothing.
class VirtualCanvasWindow : public QWidget {
    Q_OBJECT
  public:
    /// Shows `image` (the virtual canvas of a screen page, which outlives the window), in
    /// device pixels at `pixelRatio` device pixels per pixel.
    explicit VirtualCanvasWindow(const QImage& image, float pixelRatio = 1);

    /// Paints the picture as it is now and lets the window system show it; user input waits
    /// until the run is over.
    void showProgress();

    /// Shows over the picture that slot `index` (0 = A) of `formatFile` is being drawn.
    void showSlot(int index, const QString& formatFile);
    /// What it shows; empty before the first slot.
    [[nodiscard]] QString slotText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    PagePicture* m_picture = nullptr;
    QLabel* m_slotLabel = nullptr;
};

/// The canvas window. Made by the drawing run from the page it draws (the window keeps the
/// page), sized and placed by the run, drawn on through drawPage, shown at the end of the run.
/// `Command3` ("戻る") and closing the window through its frame erase the band and ask to go
/// back to the main window, `Command2` ("終了") asks to end the program; the main window
/// answers both and destroys this window.
class CanvasWindow : public QWidget {
    Q_OBJECT
  public:
    /// Makes one printer for one print, or none.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

    /// Message boxes go to `dialogs` (real boxes when none), which must outlive the window.
    explicit CanvasWindow(output::ScreenPage page, Dialogs* dialogs = nullptr);
    ~CanvasWindow() override;

    /// The page: the page picture, the virtual canvas and what the run found.
    [[nodiscard]] output::ScreenPage& page() { return m_page; }

    /// The virtual canvas window that belongs to this window.
    [[nodiscard]] VirtualCanvasWindow& virtualCanvasWindow() { return *m_virtualWindow; }

    /// Hides the horizontal scroll bar (canvas size A: the client is as wide as the page).
    void setHorizontalBarHidden(bool hidden);

    /// The client size ViewW × ViewH in twips that the placement of the picture reads; the
    /// picture is placed again for the bars' values.
    void setView(float ViewW, float ViewH);
    [[nodiscard]] const CanvasView& view() const { return m_view; }

    /// The printers of the print button (the default printer when none is set).
    void setPrinters(PrinterFactory printers) { m_printers = std::move(printers); }

    /// The dialog and the setting of saveToFile (the desktop's file dialog and the user's
    /// settings store when none are set); both must outlive the window.
    void setSaving(SaveDialog* dialog, store::SaveSetting* setting) {
        m_saveDialog = dialog;
        m_saveSetting = setting;
    }

    /// Lets the user choose printer, copies and paper for `printer`; true to print.
    using PrintDialog = std::function<bool(QPrinter& printer)>;
    /// The print dialog of Ctrl+Shift+P (the desktop's QPrintDialog when none is set).
    void setPrintDialog(PrintDialog dialog) { m_printDialog = std::move(dialog); }

    /// Ctrl+Shift+P: the print dialog for this one print, then the print on what it chose.
    void printWithDialog();

    /// The drawing run's screen target: `slots` drawn on the page picture, and their mesh on
    /// the virtual canvas, whose window shows the lines as they arrive. The print button is
    /// shown, unless the page runs past its bottom. Print and metafile export draw the same
    /// slots again. With `watch`, the run looks at it while it draws, and a cancel (or
    /// WorkCancelled thrown by `beforeSlot`) stops it there: the page keeps what was drawn.
    void drawPage(const render::PageSlots& slots, render::TwipsPerPixel screen,
                  render::MessageSink* messages, const render::BeforeSlot& beforeSlot = {},
                  CancelWatch* watch = nullptr);
    /// Draws the page again as the drawing run draws it, from the files as they are now and at
    /// the angles shown, with the run's messages in boxes over this window (the page check
    /// last); the scroll position and the band stay. A call while the page is being drawn
    /// draws it again once that drawing is over.
    void redrawFromFiles();

    /// The setting of following the page's files, which must outlive the window: when it says
    /// so, the page is drawn again (redrawFromFiles) whenever one of its files has changed and
    /// then been still for a short while. Without one (as at first) the page does not follow.
    void setFollowSetting(store::FollowSetting* setting);
    /// Whether the page follows its files now.
    [[nodiscard]] bool followsFiles() const;
    /// Ctrl+L: following on or off, stored in the setting; a setting that cannot be written
    /// is told in a message box and the choice holds for this window.
    void toggleFollowing();
    /// The watch over the page's files.
    [[nodiscard]] FileFollower& fileFollower() { return *m_follower; }

    /// How many times the page has been drawn again (redrawFromFiles, and for new angles).
    [[nodiscard]] int redraws() const { return m_redraws; }

    /// The angles the graphs are shown at.
    [[nodiscard]] const PageTurning& turning() const { return m_turning; }
    /// Ctrl + left button pressed at (`x`, `y`) page millimetres: over a graph whose format
    /// file gives its angles, the drag turns that graph (true); elsewhere nothing (false).
    bool turnPress(float x, float y);
    /// The pointer of a turning drag at (`x`, `y`): the graph's new angles are drawn as soon
    /// as the window is free, the newest angles only, never one drawing per move.
    void turnMove(float x, float y);
    /// The end of a turning drag: the page at its last angles; a page that now runs over its
    /// end is told as the drawing run tells it.
    void turnRelease(float x, float y);
    /// Draws at once the angles a turning drag is waiting to show, if any.
    void drawPendingTurn();
    // The end of a print or a copy: what changed meanwhile (the files, a turn) is drawn now.
    void workOver();
    /// Ctrl+Z: the angles of the graph turned last go back a step.
    void undoTurning();
    /// Esc while a graph is turned: every graph back at its file's angles.
    void endTurning();
    /// Ctrl+Shift+S: after a confirming box, the shown angles of the graph turned last are
    /// written into its format file, only the two numbers changed and the file replaced whole; a
    /// failure is told in a message box, and the file stays as it was.
    void writeAnglesBack();

    /// Whether the last drawPage was cancelled.
    [[nodiscard]] bool drawingCancelled() const { return m_cancelled; }
    /// Whether the last print was cancelled (nothing was sent).
    [[nodiscard]] bool printCancelled() const { return m_printCancelled; }

    /// The back button, which has the focus when the window is shown.
    [[nodiscard]] QPushButton* backButton() const { return m_Command3; }
    /// The page picture `Picture1`.
    [[nodiscard]] QWidget* picture() const { return m_Picture1; }

    /// The band and the selection.
    [[nodiscard]] const RubberBand& band() const { return m_band; }
    /// The picture header of the last metafile export.
    [[nodiscard]] const output::MetaPict& metaPict() const { return m_MetaPict; }

    /// Places the picture vertically from VScroll1.
    void DoVScroll();
    /// Places the picture horizontally from HScroll1.
    void DoHScroll();

    /// The mouse on the picture: `button` the pressed, held or released buttons (kLeftButton,
    /// kRightButton, kMiddleButton), `x` and `y` page millimetres.
    void Picture1_MouseDown(int button, float x, float y);
    void Picture1_MouseMove(int button, float x, float y);
    void Picture1_MouseUp(int button, float x, float y);

    /// The wheel over the page or the window (not over a bar): scrolls as the bars' own wheel
    /// does, sideways with Shift or a horizontal wheel.
    void scrollByWheel(QWheelEvent& event);

    /// Print: the page on the printer. No printer, or one that cannot print, is told in a
    /// message box; without a printer nothing else changes.
    void Command1_Click();
    /// Metafile: the selection (or the whole page) to the clipboard as WMF and SVG, and as a
    /// bitmap of the same part of the page picture (without the band).
    void Command5_Click();
    /// Bitmap: the whole page picture to the clipboard.
    void Command4_Click();
    /// Save (Ctrl+S): asks for a file and writes the page to it as the chosen type: the page
    /// picture (PNG, as shown or drawn again at a sharper resolution), the printed page (PDF)
    /// or the metafile (SVG, WMF), each of the band's selection where there is one (the PDF is
    /// always the whole printed page). PDF and SVG hold only the lines that are seen, unless
    /// the type that paints the hidden ones over in white is chosen. The band stays. The file is
    /// written whole or not at all; a failure is told in a message box. The folder and the type are
    /// remembered.
    void saveToFile();
    /// Back.
    void Command3_Click();
    /// Exit.
    void Command2_Click();

  Q_SIGNALS:
    void backRequested();
    void exitRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void addKeys();
    void print(QPrinter& printer);
    // Tells that a print or a copy ran out of memory and was given up.
    void showNoMemory();
    void invert(const std::vector<BandRect>& rects);
    void eraseBand();
    // A copy of the page picture without the band.
    [[nodiscard]] QImage pictureWithoutBand();
    [[nodiscard]] ScrollValues scrollValues() const;
    // Draws m_slots again on the cleared page picture, the band put back over it.
    void redraw(render::MessageSink* messages);
    void syncAngles();
    void updateTitle();
    void startFollowing();

    output::ScreenPage m_page;
    std::unique_ptr<MessageBoxDialogs> m_ownDialogs;
    Dialogs& m_dialogs;
    TwipScale m_scale;
    render::Factors m_pixelsPerMm;  // of the window's pixels, where the mouse is
    render::Factors m_devicePerMm;  // of the page picture's device pixels
    int m_bandThickness = 1;        // device pixels of the band's outline
    int m_copyPercent = -1;         // of MetaFile's copy while it runs, shown in the title
    std::unique_ptr<VirtualCanvasWindow> m_virtualWindow;
    PrinterFactory m_printers;
    SaveDialog* m_saveDialog = nullptr;
    store::SaveSetting* m_saveSetting = nullptr;
    PrintDialog m_printDialog;
    render::PageSlots m_slots;
    CanvasView m_view;
    RubberBand m_band;
    output::MetaPict m_MetaPict;
    bool m_cancelled = false;
    bool m_printCancelled = false;
    QPoint m_wheelRest;  // wheel turns not yet scrolled, in eighths of a degree
    render::TwipsPerPixel m_screen;
    PageTurning m_turning;
    // Takes the newest angles of a drag when the window is free: one drawing waits at most.
    QTimer m_turnTimer;
    PageTurning::ShownAngles m_drawnAngles;  // the angles the page picture shows
    FileFollower* m_follower = nullptr;
    store::FollowSetting* m_followSetting = nullptr;
    bool m_follows = false;
    bool m_redrawing = false;
    int m_redraws = 0;
    bool m_overflowBeforeTurn = false;
    bool m_printing = false;
    bool m_filesPending = false;  // the files changed while the page was drawn or printed
    bool m_turnPending = false;   // new angles came while the page was drawn or printed

    QWidget* m_Picture1 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command5 = nullptr;
    QPushButton* m_Command4 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QScrollBar* m_HScroll1 = nullptr;
    QScrollBar* m_VScroll1 = nullptr;
};

/// The caption of the virtual canvas window.
inline constexpr auto kVirtualCanvasCaption = QT_TRANSLATE_NOOP("karvo", "Virtual Canvas");

/// Captions of the canvas window's buttons while and after working.
inline constexpr auto kWorkingCaption = QT_TRANSLATE_NOOP("karvo", "計算中");
inline constexpr auto kReprintCaption = QT_TRANSLATE_NOOP("karvo", "再印刷");

/// What the virtual canvas shows while it draws: %1 the slot's letter, %2 its format file.
inline constexpr auto kDrawingSlotText =
    QT_TRANSLATE_NOOP("karvo", "スロット %1（%2）を描画中です。Esc キーで中止できます。");

/// The title of the print dialog of Ctrl+Shift+P.
inline constexpr auto kPrintDialogTitle = QT_TRANSLATE_NOOP("karvo", "印刷");

/// The canvas window's title, and what it adds while a graph is turned (%1 the slot's letter,
/// %2 FXD, %3 FYD) and while the page does not follow its files.
inline constexpr auto kCanvasTitle = QT_TRANSLATE_NOOP("karvo", "KVO Canvas");
inline constexpr auto kTurnedTitle = QT_TRANSLATE_NOOP("karvo", " - %1: FXD %2  FYD %3");
inline constexpr auto kNotFollowingTitle =
    QT_TRANSLATE_NOOP("karvo", "（ファイルが変わっても描き直しません：Ctrl+L）");
/// What the title adds while MetaFile copies the page: %1 the percent done.
inline constexpr auto kCopyingTitle = QT_TRANSLATE_NOOP("karvo", " - MetaFile %1%（Esc で中止）");

/// The box of Ctrl+Shift+S: %1 the slot's letter, %2 its format file, %3 FXD, %4 FYD.
inline constexpr auto kWriteAnglesTitle = QT_TRANSLATE_NOOP("karvo", "Format Data");
inline constexpr auto kWriteAnglesText = QT_TRANSLATE_NOOP(
    "karvo",
    "スロット %1 のフォーマットファイル（%2）の FXD を %3、FYD を %4 に書き換えます。\n"
    "ほかの値と行はそのままです。よろしいですか？");
/// A write of the angles that failed, before the file and the reason.
inline constexpr auto kWriteAnglesErrorText = QT_TRANSLATE_NOOP(
    "karvo", "フォーマットファイルに角度を書き込めませんでした。ファイルは元のままです。");
/// A choice of following that could not be stored, before the reason.
inline constexpr auto kFollowSettingErrorText =
    QT_TRANSLATE_NOOP("karvo",
                      "ファイルを追って描き直すかどうかを記憶できませんでした（tqrkvo.conf）。\n"
                      "次に起動したときには、この選択は使われません。");

/// Tooltips of the canvas window's buttons, with their keys.
inline constexpr auto kPrintTip = QT_TRANSLATE_NOOP(
    "karvo",
    "既定のプリンタで印刷します（Ctrl+P）。\nプリンタや部数を選んで印刷するときは Ctrl+Shift+P。");
inline constexpr auto kMetafileTip =
    QT_TRANSLATE_NOOP("karvo", "メタファイルをクリップボードにコピーします（Ctrl+C）。");
inline constexpr auto kBitmapTip =
    QT_TRANSLATE_NOOP("karvo", "ビットマップをクリップボードにコピーします（Ctrl+Shift+C）。");
inline constexpr auto kBackTip = QT_TRANSLATE_NOOP("karvo", "メイン画面に戻ります（Esc）。");
/// Added to the back button's tooltip: the keys of the page itself.
inline constexpr auto kTurnTip = QT_TRANSLATE_NOOP(
    "karvo",
    "Ctrl + ドラッグでグラフを回します（左右で FXD、上下で FYD）。Ctrl+Z で一つ前の角度に、"
    "Esc でファイルの角度に戻ります。Ctrl+Shift+S で見えている角度をフォーマットファイルに"
    "書き込みます。");
inline constexpr auto kFollowTip = QT_TRANSLATE_NOOP(
    "karvo",
    "Ctrl+L：ファイルが書き換えられたらページを描き直すかどうかを切り替えます（記憶されます）。");
inline constexpr auto kExitTip = QT_TRANSLATE_NOOP("karvo", "プログラムを終了します（Ctrl+Q）。");

}  // namespace karvo::ui
