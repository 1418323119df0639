// Short messages at the bottom of the window ("snack bars"): one at a time, replaced by the next.
#pragma once

#include <QString>

class QWidget;

namespace vexo {

// Shows `text` at the bottom of the window that holds `anywhere` for `ms` milliseconds.
void showSnackBar(QWidget *anywhere, const QString &text, int ms = 4000);
// The text shown now in that window, or empty (tests).
QString currentSnackText(QWidget *anywhere);

} // namespace vexo
