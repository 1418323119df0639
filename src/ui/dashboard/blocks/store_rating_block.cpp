/*
 * Lists app store ratings, one row per app, with an Android part and an Apple part that each
 * appear only when there is a figure to show. apply passes the snapshot's ratings to show, which
 * keeps them in m_rows and calls rebuild. rebuild clears the column and lays it out again from
 * m_rows alone, so it can run again without a snapshot.
 */
#include "ui/dashboard/blocks/store_rating_block.h"

#include "core/app_db.h"
#include "core/ops/dashboard_ops.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

namespace {
// The rating is rounded to one decimal, so 4.56 reads 4.6. A missing count leaves the bracket out,
// while a count of zero still prints (0).
QWidget *score(const QString &icon, std::optional<qint64> count, double rating)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(new VIcon(icon, 13, VColor::muted));
    h->addSpacing(1);
    h->addWidget(new VIcon(QStringLiteral("star_rounded"), 12, VColor::warn));
    h->addWidget(text(QString::number(rating, 'f', 1), 11.5, VColor::text, QFont::DemiBold));
    if (count) {
        h->addSpacing(1);
        h->addWidget(text(QStringLiteral("(%1)").arg(*count), 11, VColor::faint));
    }
    return w;
}
} // namespace

StoreRatingBlock::StoreRatingBlock(QWidget *parent) : ColumnBlock(parent) {}

void StoreRatingBlock::show(QList<QPair<QString, StoreStatsData>> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

void StoreRatingBlock::rebuild()
{
    clearLayout(m_col);
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No store figures cached yet."),
                                         QStringLiteral("star_border_rounded"), QStringLiteral("Open Projects"),
                                         [] { dashlinks::openSection(PortalSection::projects); }));
        return;
    }
    auto *list = kit::scrollIn(m_col, 6);
    // The pairs refer into the temporary list made by mid, which the range-for keeps alive until
    // the loop ends.
    for (const auto &[name, s] : m_rows.mid(0, kRowPage)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *n = text(name, 12.5, VColor::text);
        // With an ignored width hint a long name cannot push the figures out of the row.
        n->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(n, 1);
        // The install figure stands in only when there is no Android rating, and an empty install
        // text shows nothing.
        if (s.pr) {
            row->addWidget(score(QStringLiteral("android"), s.pc, *s.pr));
        } else if (s.pi && !s.pi->isEmpty()) {
            row->addWidget(new VIcon(QStringLiteral("android"), 13, VColor::muted));
            row->addWidget(new VIcon(QStringLiteral("download_rounded"), 13, VColor::muted));
            row->addWidget(text(*s.pi, 11.5, VColor::muted, QFont::DemiBold));
        }
        if (s.ir)
            row->addWidget(score(QStringLiteral("apple"), s.ic, *s.ir));
        list->addLayout(row);
    }
    // The argument is zero or negative when all rows fit; the line is added only if one comes
    // back.
    if (QLabel *more = moreRowsLine(m_rows.size() - kRowPage))
        list->addWidget(more);
    list->addStretch();
}

void StoreRatingBlock::apply(const SnapshotPtr &s) { show(s->ratings); }

} // namespace vexo
