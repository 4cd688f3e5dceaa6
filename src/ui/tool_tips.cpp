// SPDX-License-Identifier: MIT
// Wrapped tooltips of a window.
#include "ui/tool_tips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace karvo::ui {
namespace {

// Shows the plain tooltips of one window's widgets as wrapping rich text.
class TipFilter : public QObject {
  public:
    explicit TipFilter(QWidget& window) : QObject(&window), m_window(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != &m_window && !m_window.isAncestorOf(widget)) return false;
        const QString tip = widget->toolTip();
        if (tip.isEmpty() || Qt::mightBeRichText(tip)) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), wrappingTip(tip), widget,
                           {}, widget->toolTipDuration());
        return true;
    }

  private:
    QWidget& m_window;
};

}  // namespace

QString wrappingTip(const QString& plain) {
    QString html = plain.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
}

void wrapToolTips(QWidget& window) {
    // The filter belongs to the window and goes with it.
    QApplication::instance()->installEventFilter(new TipFilter(window));
}

}  // namespace karvo::ui
