// The canvas window "KVO Canvas" (Form2), a viewport with scroll bars onto the page the drawing
// run has drawn, with the rubber band, print and clipboard export; and the virtual canvas
// window "Virtual Canvas" (Form5) that shows the mesh while the run draws.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPrinter>
#include <QString>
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
#include "ui/save_dialog.h"
#include "ui/twips.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QWheelEvent;

namespace karvo::store {
class SaveSetting;
}

namespace karvo::ui {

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
    void invert(const std::vector<BandRect>& rects);
    void eraseBand();
    // A copy of the page picture without the band.
    [[nodiscard]] QImage pictureWithoutBand();
    [[nodiscard]] ScrollValues scrollValues() const;

    output::ScreenPage m_page;
    std::unique_ptr<MessageBoxDialogs> m_ownDialogs;
    Dialogs& m_dialogs;
    TwipScale m_scale;
    render::Factors m_pixelsPerMm;   // of the window's pixels, where the mouse is
    render::Factors m_devicePerMm;   // of the page picture's device pixels
    render::TwipsPerPixel m_device;  // twips per device pixel of the page picture
    int m_bandThickness = 1;         // device pixels of the band's outline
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

    QWidget* m_Picture1 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command5 = nullptr;
    QPushButton* m_Command4 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QScrollBar* m_HScroll1 = nullptr;
    QScrollBar* m_VScroll1 = nullptr;
};

/// Captions of the canvas window's buttons while and after working.
inline constexpr auto kWorkingCaption = "計算中";
inline constexpr auto kReprintCaption = "再印刷";

/// What the virtual canvas shows while it draws: %1 the slot's letter, %2 its format file.
inline constexpr auto kDrawingSlotText = "スロット %1（%2）を描画中です。Esc キーで中止できます。";

/// The title of the print dialog of Ctrl+Shift+P.
inline constexpr auto kPrintDialogTitle = "印刷";

/// Tooltips of the canvas window's buttons, with their keys.
inline constexpr auto kPrintTip =
    "既定のプリンタで印刷します（Ctrl+P）。\nプリンタや部数を選んで印刷するときは Ctrl+Shift+P。";
inline constexpr auto kMetafileTip = "メタファイルをクリップボードにコピーします（Ctrl+C）。";
inline constexpr auto kBitmapTip = "ビットマップをクリップボードにコピーします（Ctrl+Shift+C）。";
inline constexpr auto kBackTip = "メイン画面に戻ります（Esc）。";
inline constexpr auto kExitTip = "プログラムを終了します（Ctrl+Q）。";

}  // namespace karvo::ui
