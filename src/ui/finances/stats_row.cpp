#include "ui/finances/stats_row.h"

#include "core/money.h"
#include "core/settings/finance_settings.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/stat_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vexo {

namespace {
const QColor kSavings = QColor::fromRgba(0xFF4EA7E7);
const QColor kHouse = QColor::fromRgba(0xFFE7A94E);

QString amount(double v) { return Money::fmt(v, 2); }

FinStatTile *tile(const QString &name, const QString &label, const QString &value, const QColor &c, const QString &icon,
                  const QString &tip = {}, bool moneyLabel = false)
{
    auto *t = new FinStatTile(label, value, c, icon, moneyLabel);
    t->setObjectName(name);
    t->setToolTip(tip);
    return t;
}

// One item of the narrow strip: caption, amount and, with a tap action, a pencil.
class MiniStat : public QWidget {
public:
    MiniStat(const QString &label, const QString &value, const QColor &c, std::function<void()> tap)
        : m_tap(std::move(tap))
    {
        setAccessibleName(label);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *l = new QLabel(label);
        l->setFont(vFont(10.5));
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Vexo::faint.name()));
        row->addWidget(l);
        auto *m = new MoneyText(value);
        m->setObjectName(QStringLiteral("finMiniValue"));
        m->setFont(vFont(12, QFont::Bold));
        m->setColor(c);
        row->addWidget(m);
        if (m_tap) {
            row->addWidget(new VIcon(QStringLiteral("edit"), 10, VColor::faint));
            setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_tap && e->button() == Qt::LeftButton) {
            auto fn = m_tap;
            fn();
        }
    }

private:
    std::function<void()> m_tap;
};
} // namespace

double finNetWorth(const FinSnapshot &s)
{
    return netWorthOf(s.savings, s.inventoryValue, houseEquityOf(s.houseWorth, s.houseBought, s.housePaid),
                      s.totalDebt);
}

QList<FinStatTile *> buildFinFireTiles(const FireStats &f)
{
    return {tile(QStringLiteral("finStatRate"), QStringLiteral("Savings rate \u00B7 12mo"), finRateText(f),
                 Vexo::color(finRateColor(f)), QStringLiteral("percent"), finRateTooltip(f, Money::isHidden())),
            tile(QStringLiteral("finStatRunway"), QStringLiteral("Runway"), finRunwayText(f),
                 Vexo::color(finRunwayColor(f)), QStringLiteral("shield"), finRunwayTooltip(f, Money::isHidden()))};
}

QWidget *buildFinStatsRow(const FinSnapshot &s, const FinView &v, const FinStatActions &actions)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("finStats"));
    auto *flow = new FlowLayout(10, 10, false, box);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(tile(QStringLiteral("finStatIncome"), QStringLiteral("Income"), amount(v.income), Vexo::ok,
                         QStringLiteral("trending_up")));
    flow->addWidget(tile(QStringLiteral("finStatExpenses"), QStringLiteral("Expenses"), amount(v.expense), Vexo::err,
                         QStringLiteral("trending_down")));
    if (v.personal)
        flow->addWidget(tile(QStringLiteral("finStatSubs"), QStringLiteral("Subscriptions"),
                             amount(v.subs) + QStringLiteral("/mo"), Vexo::warn, QStringLiteral("autorenew")));
    flow->addWidget(tile(QStringLiteral("finStatInvested"), QStringLiteral("Invested"), amount(v.invested),
                         toneQColor(FinEntry::kindColor(fin::kInvestment)), QStringLiteral("savings")));
    flow->addWidget(tile(QStringLiteral("finStatNet"), QStringLiteral("Net"), amount(v.net),
                         v.net >= 0 ? Vexo::ok : Vexo::err, QStringLiteral("account_balance_wallet")));
    if (!v.personal)
        return box;

    FinStatTile *savings =
        tile(QStringLiteral("finStatSavings"), QStringLiteral("Savings (tap to edit)"), amount(s.savings), kSavings,
             QStringLiteral("savings"), QStringLiteral("Click to update your savings balance"));
    savings->onTap(actions.editSavings);
    flow->addWidget(savings);
    flow->addWidget(tile(QStringLiteral("finStatInventory"), QStringLiteral("Inventory value"),
                         amount(s.inventoryValue), Vexo::lilac, QStringLiteral("inventory_2"),
                         QStringLiteral("Estimated value of owned inventory items (sold items excluded)")));
    const double equity = houseEquityOf(s.houseWorth, s.houseBought, s.housePaid);
    const QString houseTip = finHouseTooltip(s.houseBought, s.housePaid, s.houseWorth, Money::isHidden());
    FinStatTile *house = s.houseWorth != 0 ? tile(QStringLiteral("finStatHouse"),
                                                  QStringLiteral("House worth \u00B7 equity ") + amount(equity),
                                                  amount(s.houseWorth), kHouse, QStringLiteral("home"), houseTip, true)
                                           : tile(QStringLiteral("finStatHouse"), QStringLiteral("House (tap to add)"),
                                                  QStringLiteral("\u2014"), kHouse, QStringLiteral("home"), houseTip);
    house->onTap(actions.editHouse);
    flow->addWidget(house);
    for (FinStatTile *t : buildFinFireTiles(v.fire))
        flow->addWidget(t);

    // The net-worth box with its history: net worth once four months are stored, else the
    // savings log once it has four changes.
    auto *worth = new FinStatTile(QStringLiteral("Net worth"), amount(finNetWorth(s)), Vexo::purple, QString());
    worth->setObjectName(QStringLiteral("finNetWorth"));
    worth->findChild<MoneyText *>()->setColor(Vexo::purpleHi);
    const bool byWorth = s.netWorthSeries.size() >= 4;
    if (byWorth || s.savingsSeries.size() >= 4) {
        auto *spark = new FinSpark(byWorth ? s.netWorthSeries : s.savingsSeries, Vexo::purpleHi, QSize(70, 26));
        spark->setObjectName(QStringLiteral("finNetWorthSpark"));
        spark->setToolTip(byWorth ? QStringLiteral("Net worth over time") : QStringLiteral("Savings over time"));
        worth->addTrailing(spark);
    }
    flow->addWidget(worth);
    return box;
}

QWidget *buildFinCompactStats(const FinSnapshot &s, const FinView &v, const FinStatActions &actions)
{
    QColor fill = Vexo::panel;
    fill.setAlphaF(0.7);
    auto *box = new FinBox(fill, Vexo::line, 12);
    box->setObjectName(QStringLiteral("finCompactStats"));
    auto *flow = new FlowLayout(14, 6, false, box);
    flow->setContentsMargins(12, 9, 12, 9);
    auto add = [&](const QString &label, const QString &value, const QColor &c, std::function<void()> tap = {}) {
        flow->addWidget(new MiniStat(label, value, c, std::move(tap)));
    };
    add(QStringLiteral("Income"), amount(v.income), Vexo::ok);
    add(QStringLiteral("Expenses"), amount(v.expense), Vexo::err);
    if (v.personal)
        add(QStringLiteral("Subs"), amount(v.subs) + QStringLiteral("/mo"), Vexo::warn);
    add(QStringLiteral("Invested"), amount(v.invested), toneQColor(FinEntry::kindColor(fin::kInvestment)));
    add(QStringLiteral("Net"), amount(v.net), v.net >= 0 ? Vexo::ok : Vexo::err);
    if (v.personal) {
        add(QStringLiteral("Savings"), amount(s.savings), kSavings, actions.editSavings);
        add(QStringLiteral("Inventory"), amount(s.inventoryValue), Vexo::lilac);
        add(QStringLiteral("House"), s.houseWorth != 0 ? amount(s.houseWorth) : QStringLiteral("\u2014"), kHouse,
            actions.editHouse);
        if (s.totalDebt > 0)
            add(QStringLiteral("Debt"), QStringLiteral("\u2212") + amount(s.totalDebt), Vexo::err);
        add(QStringLiteral("Net worth"), amount(finNetWorth(s)), Vexo::purpleHi);
        if (v.fire.income > 0)
            add(QStringLiteral("Save rate"), finRateText(v.fire), Vexo::color(finRateColor(v.fire)));
        if (v.fire.monthlySpending() > 0)
            add(QStringLiteral("Runway"), finRunwayText(v.fire), Vexo::color(finRunwayColor(v.fire)));
    }
    // 4 pixels above and 8 below, inside the column that holds it.
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("finCompactOuter"));
    auto *col = new QVBoxLayout(outer);
    col->setContentsMargins(0, 4, 0, 8);
    col->addWidget(box);
    return outer;
}

} // namespace vexo
