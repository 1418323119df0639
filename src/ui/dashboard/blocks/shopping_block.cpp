/*
 * Shows the shopping list with a tick box per item and saves each tick. The items live in m_items
 * as JSON objects: show() replaces them all, toggle() changes one, and both call rebuild() to
 * redraw the column. A tick is shown at once and written afterwards; if the write fails, the item
 * is put back as it was. When nothing is left to get, a message with a button to the cooking
 * section takes the place of the rows.
 */
#include "ui/dashboard/blocks/shopping_block.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/shopping_list.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/row_page.h"
#include "ui/widgets/write_or_say.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

namespace {
using shopping::ticked;
} // namespace

ShoppingBlock::ShoppingBlock(QWidget *parent) : ColumnBlock(parent) {}

void ShoppingBlock::show(QJsonArray items)
{
    m_items = std::move(items);
    rebuild();
}

void ShoppingBlock::toggle(int index)
{
    // The index comes from a queued tap, so the list may have become shorter since the row was
    // built.
    if (index < 0 || index >= m_items.size())
        return;
    shopping::Items items;
    for (const QJsonValue &v : std::as_const(m_items))
        items.append(v.toObject());
    // Kept for the failure callback, which restores this one item and leaves the others as they
    // are by then. It checks the index again, as a shorter list may have arrived during the write.
    const QJsonValue before = m_items[index];
    shopping::setTicked(items, index, !ticked(items[index]));
    m_items[index] = items[index];
    rebuild();
    // Written as the cooking section writes it, so the two views never reorder each other's keys.
    runLogged(writeOrSay(this, settings::set(dash_settings::kShoppingList, shopping::encode(items)),
                         QStringLiteral("Couldn't save the shopping list"), [this, index, before] {
                             if (index < m_items.size()) {
                                 m_items[index] = before;
                                 rebuild();
                             }
                         }));
}

void ShoppingBlock::rebuild()
{
    clearLayout(m_col);
    int open = 0;
    for (const auto &v : m_items)
        open += ticked(v.toObject()) ? 0 : 1;
    // An empty list also has no open items; the two cases differ in message and icon. With three
    // items and two ticked, the rows stay; ticking the third replaces them with "All ticked off."
    if (m_items.isEmpty() || open == 0) {
        m_col->addWidget(new VEmptyState(
            m_items.isEmpty() ? QStringLiteral("Nothing on the list.") : QStringLiteral("All ticked off."),
            m_items.isEmpty() ? QStringLiteral("shopping_basket_outlined")
                              : QStringLiteral("check_circle_outline_rounded"),
            QStringLiteral("Open Cooking"), [] { dashlinks::openSection(PortalSection::cooking); }));
        return;
    }
    m_col->addWidget(text(groupedCount(open) + QStringLiteral(" to get"), 12, VColor::muted, QFont::DemiBold));
    auto *list = kit::scrollIn(m_col, 0);
    // i is the item's place in m_items, which toggle() relies on, so rows must not be sorted or
    // filtered here. Items past kRowPage get no widget and are covered by the line after the loop.
    for (int i = 0; i < m_items.size() && i < kRowPage; ++i) {
        const QJsonObject o = m_items[i].toObject();
        const bool on = ticked(o);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("shopItem%1").arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(6);
        h->addWidget(
            new VIcon(on ? QStringLiteral("check_box_rounded") : QStringLiteral("check_box_outline_blank_rounded"), 15,
                      on ? VColor::purpleHi : VColor::muted));
        auto *name = text(o.value(QLatin1String("n")).toString(), 12.5, on ? VColor::faint : VColor::text);
        if (on) {
            QFont f = name->font();
            f.setStrikeOut(true);
            name->setFont(f);
        }
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 1);
        QStringList detail;
        const QJsonValue q = o.value(QLatin1String("q"));
        // An item without a numeric quantity shows none. Qt turns a JSON number held as an integer
        // into an integer variant and others into a double, which tells quantityText() which kind
        // it has.
        if (q.isDouble()) {
            const bool integral =
                q.toVariant().typeId() == QMetaType::LongLong || q.toVariant().typeId() == QMetaType::Int;
            detail << dash::quantityText(q.toDouble(), integral);
        }
        const QString u = o.value(QLatin1String("u")).toString();
        if (!u.isEmpty())
            detail << u;
        if (!detail.isEmpty())
            h->addWidget(text(detail.join(QLatin1Char(' ')), 11, VColor::faint));
        // Queued because toggle() rebuilds the column, which would clear away this row while its
        // own tap handler is still running. With the block as context, the call is dropped if the
        // block is destroyed first.
        onTap(row, [this, i] {
            QMetaObject::invokeMethod(
                this, [this, i] { toggle(i); }, Qt::QueuedConnection);
        });
        list->addWidget(row);
    }
    // The number passed is zero or negative when every item has a row; a null result adds no line.
    if (QLabel *more = moreRowsLine(m_items.size() - kRowPage))
        list->addWidget(more);
    list->addStretch();
}

void ShoppingBlock::apply(const SnapshotPtr &s)
{
    QJsonArray items;
    for (const QJsonObject &o : shopping::parse(s->shoppingList))
        items.append(o);
    show(items);
}

} // namespace vexo
