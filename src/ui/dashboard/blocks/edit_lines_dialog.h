// A dialog with hints and a multi-line field, for the blocks' lists of lines (quotes, clocks).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vexo::dashblocks {

// The trimmed text on Save; nothing on Cancel.
std::optional<QString> editLines(QWidget *anchor, const QString &title, const QStringList &hints,
                                 const QString &prefill, int visibleLines);

} // namespace vexo::dashblocks
