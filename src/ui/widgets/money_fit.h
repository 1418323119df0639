// Amounts are never elided: a text wider than its room is drawn in a smaller size of its font.
#pragma once

#include <QFont>
#include <QString>

namespace vexo {

// `font`, or a smaller size of it at which `text` fits `width`.
QFont moneyFitFont(const QFont &font, const QString &text, int width);

} // namespace vexo
