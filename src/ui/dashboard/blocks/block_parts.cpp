/*
 * Builds the small widgets and colours that the dashboard's blocks put together, and runs two
 * writes to the store. The builders hand back the label or the inner column, so a block only has
 * to add its content. The writes are coroutines that take their arguments by value, since these
 * must outlive the caller's own variables.
 */
#include "ui/dashboard/blocks/block_parts.h"

#include "core/app_db.h"
#include "core/money.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/show_snack.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo::dashblocks {

using namespace kit;

MoneyText *moneyText(double amount, double px, Tint color, int weight)
{
    auto *t = new MoneyText(Money::round(amount));
    t->setFont(vFont(px, weight));
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The tint is kept and resolved inside the callback, so the amount takes its colour from the
    // theme in use when that runs.
    onTheme(t, [t, color] { t->setColor(color.get()); });
    return t;
}

// The scroller becomes a child of `host` but joins no layout: the caller places it, through `out`
// if it needs the pointer. The returned column sits on the inner widget, not on `host`.
QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out)
{
    auto *scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(2);
    // The column must already be on `inner` here: QScrollArea does not show a widget whose layout
    // is set later.
    scroll->setWidget(inner);
    if (out)
        *out = scroll;
    return col;
}

QVBoxLayout *blockColumn(QWidget *w, int spacing)
{
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

QLabel *centred(const QString &s, QWidget *parent)
{
    auto *l = text(s, 12.5, VColor::muted, QFont::Normal, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QCoro::Task<> saveMediaCopy(MediaItem m, QPointer<QWidget> anchor)
{
    co_await AppDb::instance().saveMediaItem(m);
    // The widget can be destroyed during the save. The item is stored all the same and just the
    // message is dropped; a save that throws shows no message either.
    if (anchor)
        showSnack(anchor, QStringLiteral("Added to the watch list 🎬"), 2000);
}
QCoro::Task<> setSettingTask(QString key, QString value) { co_await AppDb::instance().setSetting(key, value); }

QString eventIcon(EventTag t)
{
    switch (t) {
    case EventTag::flight:
        return QStringLiteral("flight_takeoff_rounded");
    case EventTag::hotel:
        return QStringLiteral("hotel_rounded");
    case EventTag::investment:
        return QStringLiteral("trending_up_rounded");
    case EventTag::general:
        break;
    }
    return QStringLiteral("event_rounded");
}

Tint eventTint(EventTag t)
{
    if (t == EventTag::general)
        return Tint(VColor::purpleHi);
    return Tint(QColor::fromRgba(eventTagColor(t).argb));
}

QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(spacing);
    scroll->setWidget(inner);
    host->addWidget(scroll, 1);
    return col;
}

} // namespace vexo::dashblocks
