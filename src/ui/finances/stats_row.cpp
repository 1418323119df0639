/*
 * Builds the finance figures in two forms, a wrapping row of tiles and a compact strip, and
 * refreshes either one in place. Both work in two stages: a function turns the snapshot and view
 * into a list of plain "looks", then widgets are made from that list and kept beside it in the
 * same order. An update computes the looks again and compares them with the kept ones. If they
 * differ only in texts that the widgets can change, it sets those texts; otherwise it returns
 * false before touching anything, and the caller has to build anew.
 */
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
#include <optional>

namespace vexo {

namespace {
const QColor kSavings = QColor::fromRgba(0xFF4EA7E7);
const QColor kHouse = QColor::fromRgba(0xFFE7A94E);

QString amount(double v) { return Money::fmt(v, 2); }

// One tile of the row as it shows: what it is (name, icon, colour, a tap) and its texts.
struct TileLook {
    QString name, label, value;
    QColor color;
    QString icon, tip;
    bool moneyLabel = false;
    int tap = 0; // 0 none, 1 savings, 2 house
    // Tells whether an existing tile can show the other look. It compares what is fixed once the
    // tile is built: the colour, the icon, the kind of caption widget and the tap. Label, value
    // and tip are left out because updateFinStatsRow can set them on the living tile.
    bool sameKind(const TileLook &o) const
    {
        return name == o.name && color == o.color && icon == o.icon && moneyLabel == o.moneyLabel && tap == o.tap;
    }
};

FinStatTile *tile(const QString &name, const QString &label, const QString &value, const QColor &c, const QString &icon,
                  const QString &tip = {}, bool moneyLabel = false)
{
    auto *t = new FinStatTile(label, value, c, icon, moneyLabel);
    t->setObjectName(name);
    t->setToolTip(tip);
    return t;
}

FinStatTile *tile(const TileLook &t) { return tile(t.name, t.label, t.value, t.color, t.icon, t.tip, t.moneyLabel); }

// The tooltips are told whether amounts are hidden, because a tooltip is plain text and cannot
// blur as a MoneyText does.
TileLook fireLook(bool rate, const FireStats &f)
{
    return rate
               ? TileLook{QStringLiteral("finStatRate"),
                          QStringLiteral("Savings rate \u00B7 12mo"),
                          finRateText(f),
                          Vexo::color(finRateColor(f)),
                          QStringLiteral("percent"),
                          finRateTooltip(f, Money::isHidden())}
               : TileLook{
                     QStringLiteral("finStatRunway"), QStringLiteral("Runway"), finRunwayText(f),
                     Vexo::color(finRunwayColor(f)),  QStringLiteral("shield"), finRunwayTooltip(f, Money::isHidden())};
}

// The row's tiles before the net-worth box, in order.
QList<TileLook> tileLooks(const FinSnapshot &s, const FinView &v)
{
    // The order matters beyond the display: updateFinStatsRow pairs the looks with the existing
    // tiles by index.
    QList<TileLook> out{{QStringLiteral("finStatIncome"),
                         QStringLiteral("Income"),
                         amount(v.income),
                         Vexo::ok,
                         QStringLiteral("trending_up"),
                         {}},
                        {QStringLiteral("finStatExpenses"),
                         QStringLiteral("Expenses"),
                         amount(v.expense),
                         Vexo::err,
                         QStringLiteral("trending_down"),
                         {}}};
    if (v.personal)
        out << TileLook{QStringLiteral("finStatSubs"),
                        QStringLiteral("Subscriptions"),
                        amount(v.subs) + QStringLiteral("/mo"),
                        Vexo::warn,
                        QStringLiteral("autorenew"),
                        {}};
    out << TileLook{QStringLiteral("finStatInvested"),
                    QStringLiteral("Invested"),
                    amount(v.invested),
                    toneQColor(FinEntry::kindColor(fin::kInvestment)),
                    QStringLiteral("savings"),
                    {}}
        << TileLook{QStringLiteral("finStatNet"),
                    QStringLiteral("Net"),
                    amount(v.net),
                    v.net >= 0 ? Vexo::ok : Vexo::err,
                    QStringLiteral("account_balance_wallet"),
                    {}};
    // Any other book stops here with four tiles; a personal one goes on to ten.
    if (!v.personal)
        return out;
    out << TileLook{QStringLiteral("finStatSavings"),
                    QStringLiteral("Savings (tap to edit)"),
                    amount(s.savings),
                    kSavings,
                    QStringLiteral("savings"),
                    QStringLiteral("Click to update your savings balance"),
                    false,
                    1}
        << TileLook{QStringLiteral("finStatInventory"),
                    QStringLiteral("Inventory value"),
                    amount(s.inventoryValue),
                    Vexo::lilac,
                    QStringLiteral("inventory_2"),
                    QStringLiteral("Estimated value of owned inventory items (sold items excluded)")};
    const double equity = houseEquityOf(s.houseWorth, s.houseBought, s.housePaid);
    const QString houseTip = finHouseTooltip(s.houseBought, s.housePaid, s.houseWorth, Money::isHidden());
    // A worth of 0 stands for no house: the tile shows a dash and invites a tap. Otherwise the
    // caption itself holds an amount, the equity, so it is made a money label that can blur. Going
    // from one to the other changes moneyLabel, so sameKind fails and the row is rebuilt.
    out << (s.houseWorth != 0 ? TileLook{QStringLiteral("finStatHouse"),
                                         QStringLiteral("House worth \u00B7 equity ") + amount(equity),
                                         amount(s.houseWorth), kHouse, QStringLiteral("home"), houseTip, true, 2}
                              : TileLook{QStringLiteral("finStatHouse"), QStringLiteral("House (tap to add)"),
                                         QStringLiteral("\u2014"), kHouse, QStringLiteral("home"), houseTip, false, 2});
    out << fireLook(true, v.fire) << fireLook(false, v.fire);
    return out;
}

// The series the net-worth box draws: net worth once four months are stored, else the savings
// log once it has four changes, else none.
const QList<double> *worthSeries(const FinSnapshot &s)
{
    // The result points into the snapshot, so it is valid no longer than that, and callers compare
    // its address to learn which series was chosen. With 3 net-worth months and 6 savings changes
    // the savings are drawn; with 3 of each there is no line.
    if (s.netWorthSeries.size() >= 4)
        return &s.netWorthSeries;
    return s.savingsSeries.size() >= 4 ? &s.savingsSeries : nullptr;
}

// The row: its tiles with what they show, so that new figures change only the texts that differ.
class StatsRow : public QWidget {
public:
    // looks and tiles run in parallel, index for index. The net-worth tile is in neither list and
    // has its own pointer, which stays null for a book that is not personal.
    QList<TileLook> looks;
    QList<FinStatTile *> tiles;
    FinStatTile *worth = nullptr;
    // Holds a value only when a sparkline was added; it is a copy, so that it can be compared
    // after the snapshot is gone.
    std::optional<QList<double>> series; // the net-worth box's line
    bool byWorth = false;                // the line is net worth (else savings)
};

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
        m_value = m;
        m->setObjectName(QStringLiteral("finMiniValue"));
        m->setFont(vFont(12, QFont::Bold));
        m->setColor(c);
        row->addWidget(m);
        // Tests the member, since the parameter was moved from in the initializer list. An empty
        // function leaves the item without pencil or hand cursor.
        if (m_tap) {
            row->addWidget(new VIcon(QStringLiteral("edit"), 10, VColor::faint));
            setCursor(Qt::PointingHandCursor);
        }
    }

    void setValue(const QString &value) { m_value->setText(value); }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_tap && e->button() == Qt::LeftButton) {
            // Runs a copy, so that the callable stays alive even if the action deletes this item.
            auto fn = m_tap;
            fn();
        }
    }

private:
    std::function<void()> m_tap;
    MoneyText *m_value = nullptr;
};

// One item of the strip as it shows; `tap` as TileLook's.
struct MiniLook {
    QString label, value;
    QColor color;
    int tap = 0;
    // Unlike in TileLook the label counts here, because a MiniStat can change its value but not
    // its caption.
    bool sameKind(const MiniLook &o) const { return label == o.label && color == o.color && tap == o.tap; }
};

QList<MiniLook> miniLooks(const FinSnapshot &s, const FinView &v)
{
    // The strip's length varies with the figures: four items for a book that is not personal, and
    // nine to twelve for a personal one, as debt, savings rate and runway appear only when there
    // is something to show.
    QList<MiniLook> out{{QStringLiteral("Income"), amount(v.income), Vexo::ok},
                        {QStringLiteral("Expenses"), amount(v.expense), Vexo::err}};
    if (v.personal)
        out << MiniLook{QStringLiteral("Subs"), amount(v.subs) + QStringLiteral("/mo"), Vexo::warn};
    out << MiniLook{QStringLiteral("Invested"), amount(v.invested), toneQColor(FinEntry::kindColor(fin::kInvestment))}
        << MiniLook{QStringLiteral("Net"), amount(v.net), v.net >= 0 ? Vexo::ok : Vexo::err};
    if (v.personal) {
        out << MiniLook{QStringLiteral("Savings"), amount(s.savings), kSavings, 1}
            << MiniLook{QStringLiteral("Inventory"), amount(s.inventoryValue), Vexo::lilac}
            << MiniLook{QStringLiteral("House"), s.houseWorth != 0 ? amount(s.houseWorth) : QStringLiteral("\u2014"),
                        kHouse, 2};
        if (s.totalDebt > 0)
            out << MiniLook{QStringLiteral("Debt"), QStringLiteral("\u2212") + amount(s.totalDebt), Vexo::err};
        out << MiniLook{QStringLiteral("Net worth"), amount(finNetWorth(s)), Vexo::purpleHi};
        if (v.fire.income > 0)
            out << MiniLook{QStringLiteral("Save rate"), finRateText(v.fire), Vexo::color(finRateColor(v.fire))};
        if (v.fire.monthlySpending() > 0)
            out << MiniLook{QStringLiteral("Runway"), finRunwayText(v.fire), Vexo::color(finRunwayColor(v.fire))};
    }
    return out;
}

// The strip's outer box: its items with what they show.
class CompactStats : public QWidget {
public:
    QList<MiniLook> looks;
    QList<MiniStat *> items;
};
} // namespace

double finNetWorth(const FinSnapshot &s)
{
    // The house counts with its equity, not its full worth, from the same houseEquityOf call that
    // the house tile's caption uses, so the two figures agree.
    return netWorthOf(s.savings, s.inventoryValue, houseEquityOf(s.houseWorth, s.houseBought, s.housePaid),
                      s.totalDebt);
}

// Returns a row without a parent, for the caller to place. The tiles keep the callbacks from the
// actions, so an update needs no actions. The net-worth tile is added for a personal book only,
// and updateFinStatsRow reads its presence as the mark of such a row.
QWidget *buildFinStatsRow(const FinSnapshot &s, const FinView &v, const FinStatActions &actions)
{
    auto *box = new StatsRow;
    box->setObjectName(QStringLiteral("finStats"));
    auto *flow = new FlowLayout(10, 10, false, box);
    flow->setContentsMargins(0, 0, 0, 0);
    box->looks = tileLooks(s, v);
    for (const TileLook &look : std::as_const(box->looks)) {
        FinStatTile *t = tile(look);
        if (look.tap == 1)
            t->onTap(actions.editSavings);
        else if (look.tap == 2)
            t->onTap(actions.editHouse);
        box->tiles << t;
        flow->addWidget(t);
    }
    if (!v.personal)
        return box;

    // The net-worth box with its history.
    auto *worth = new FinStatTile(QStringLiteral("Net worth"), amount(finNetWorth(s)), Vexo::purple, QString());
    worth->setObjectName(QStringLiteral("finNetWorth"));
    // The tile was built without a money label, so its value is the one MoneyText to be found. It
    // gets the brighter purple while the box keeps the base colour it was constructed with.
    worth->findChild<MoneyText *>()->setColor(Vexo::purpleHi);
    if (const QList<double> *series = worthSeries(s)) {
        const bool byWorth = series == &s.netWorthSeries;
        auto *spark = new FinSpark(*series, Vexo::purpleHi, QSize(70, 26));
        spark->setObjectName(QStringLiteral("finNetWorthSpark"));
        spark->setToolTip(byWorth ? QStringLiteral("Net worth over time") : QStringLiteral("Savings over time"));
        worth->addTrailing(spark);
        box->series = *series;
        box->byWorth = byWorth;
    }
    flow->addWidget(worth);
    box->worth = worth;
    return box;
}

// Makes every check before the first setter, so that a false result leaves the row exactly as it
// was. Keep that order when adding a check.
bool updateFinStatsRow(QWidget *row, const FinSnapshot &s, const FinView &v)
{
    auto *box = dynamic_cast<StatsRow *>(row);
    // The cast fails for null or for a widget of another type. StatsRow has no Q_OBJECT macro, so
    // qobject_cast would not do here.
    if (!box || bool(box->worth) != v.personal)
        return false;
    const QList<TileLook> looks = tileLooks(s, v);
    if (looks.size() != box->looks.size())
        return false;
    // Catches a change that a living tile cannot take, such as Net falling from 5 to -5, which
    // turns its colour from ok to err.
    for (qsizetype i = 0; i < looks.size(); ++i)
        if (!looks.at(i).sameKind(box->looks.at(i)))
            return false;
    if (box->worth) {
        // The sparkline has no setter for its values, so a different series, one that appears or
        // one that vanishes means a rebuild.
        const QList<double> *series = worthSeries(s);
        // The line and its tooltip follow which series it draws.
        if (bool(series) != box->series.has_value() ||
            (series && (*series != *box->series || (series == &s.netWorthSeries) != box->byWorth)))
            return false;
        box->worth->setValue(amount(finNetWorth(s)));
    }
    for (qsizetype i = 0; i < looks.size(); ++i) {
        const TileLook &now = looks.at(i);
        FinStatTile *t = box->tiles.at(i);
        t->setLabel(now.label);
        t->setValue(now.value);
        if (t->toolTip() != now.tip)
            t->setToolTip(now.tip);
    }
    // Keeps the stored looks in step with what the tiles now show.
    box->looks = looks;
    return true;
}

QWidget *buildFinCompactStats(const FinSnapshot &s, const FinView &v, const FinStatActions &actions)
{
    QColor fill = Vexo::panel;
    fill.setAlphaF(0.7);
    auto *box = new FinBox(fill, Vexo::line, 12);
    box->setObjectName(QStringLiteral("finCompactStats"));
    auto *flow = new FlowLayout(14, 6, false, box);
    flow->setContentsMargins(12, 9, 12, 9);
    // 4 pixels above and 8 below, inside the column that holds it.
    auto *outer = new CompactStats;
    outer->looks = miniLooks(s, v);
    // Items without a tap get an empty function, which MiniStat takes as not editable.
    for (const MiniLook &m : std::as_const(outer->looks)) {
        auto *item = new MiniStat(m.label, m.value, m.color,
                                  m.tap == 1   ? actions.editSavings
                                  : m.tap == 2 ? actions.editHouse
                                               : std::function<void()>());
        outer->items << item;
        flow->addWidget(item);
    }
    outer->setObjectName(QStringLiteral("finCompactOuter"));
    auto *col = new QVBoxLayout(outer);
    col->setContentsMargins(0, 4, 0, 8);
    col->addWidget(box);
    return outer;
}

// Works as updateFinStatsRow does: all the checks come first, then the values are set.
bool updateFinCompactStats(QWidget *strip, const FinSnapshot &s, const FinView &v)
{
    auto *outer = dynamic_cast<CompactStats *>(strip);
    if (!outer)
        return false;
    const QList<MiniLook> looks = miniLooks(s, v);
    if (looks.size() != outer->looks.size())
        return false;
    // Equal length is not enough. If the debt is paid off just as the first income appears, the
    // strip has ten items before and after, but "Net worth" now stands where "Debt" was, and the
    // label comparison catches it.
    for (qsizetype i = 0; i < looks.size(); ++i)
        if (!looks.at(i).sameKind(outer->looks.at(i)))
            return false;
    for (qsizetype i = 0; i < looks.size(); ++i)
        outer->items.at(i)->setValue(looks.at(i).value);
    outer->looks = looks;
    return true;
}

} // namespace vexo
