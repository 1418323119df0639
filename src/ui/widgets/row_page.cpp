/*
 * Builds the line under a cut-off list that counts the rows left out; zero or a negative count
 * gives null, so callers must test the result.
 */
#include "ui/widgets/row_page.h"

#include "core/count_text.h"
#include "ui/kit/tinted_label.h"

#include <QLabel>

namespace vexo {

QString moreRowsText(qint64 hidden) { return QStringLiteral("and %1 more").arg(groupedCount(hidden)); }

QLabel *moreRowsLine(qint64 hidden, QWidget *parent)
{
    if (hidden <= 0)
        return nullptr;
    QLabel *line = kit::text(moreRowsText(hidden), 11.5, VColor::faint, QFont::DemiBold, parent);
    line->setObjectName(QStringLiteral("moreRows"));
    return line;
}

} // namespace vexo
