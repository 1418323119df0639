#include "core/count_text.h"

namespace vexo {

QString countText(qint64 n, const QString &one, const QString &many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

} // namespace vexo
