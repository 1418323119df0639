// A count and its noun, as the interface writes it: "1 item", "3 items", "0 items".
#pragma once

#include <QString>

namespace vexo {

QString countText(qint64 n, const QString &one, const QString &many);

} // namespace vexo
