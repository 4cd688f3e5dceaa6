// SPDX-License-Identifier: MIT
// Tooltips that wrap at a readable width: the toolkit shows a plain tooltip one line for each
// line of its text, however long, and wraps only rich text.
#pragma once

#include <QString>

class QWidget;

namespace karvo::ui {

/// `plain` as the rich text of a tooltip, which the toolkit wraps at a readable width (about 80
/// average characters of its font), its line breaks kept.
[[nodiscard]] QString wrappingTip(const QString& plain);

/// From now on the tooltips of `window` and its children show wrapped (wrappingTip); their
/// toolTip() stays the plain text.
void wrapToolTips(QWidget& window);

}  // namespace karvo::ui
