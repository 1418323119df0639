/*
 * Shows the debts as three total tiles and a scrolling list of cards. setDebts is the single way
 * in: it sums the figures, builds new tiles and cards, and replaces the old ones instead of
 * updating them. A card draws its own frame around child widgets laid out once in its constructor,
 * so a changed debt needs a new card. A click travels from the card's onOpen to the tab's onEdit,
 * whose owner may reload the tab and delete the card in the middle of the call.
 */
#include "ui/finances/debts_tab.h"

#include "core/cents.h"
#include "core/money.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/stat_tile.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {
// The colour goes in by style sheet, and the transparent background lets the frame painted by the
// card show through.
QLabel *smallText(const QString &text, const QColor &c, double px = 11, int weight = QFont::Normal)
{
    auto *l = new QLabel(text);
    l->setFont(vFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.name()));
    return l;
}

// The counterpart of smallText for texts with amounts; MoneyText takes its colour by setter
// instead of by style sheet.
MoneyText *smallMoney(const QString &text, const QColor &c)
{
    auto *m = new MoneyText(text);
    m->setFont(vFont(11));
    m->setColor(c);
    return m;
}

// The progress bar: a 6-pixel track filled to the part paid off.
class DebtBar : public QWidget {
public:
    DebtBar(double part, const QColor &c) : m_part(part), m_color(c)
    {
        setFixedHeight(6);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::bg2);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // At 0 the track stays bare. A part of 0.25 fills 100 of 400 pixels, and anything above 1
        // is held at the full width.
        if (m_part > 0) {
            p.setBrush(m_color);
            p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_part, 0.0, 1.0), height()), 3, 3);
        }
    }

private:
    double m_part;
    QColor m_color;
};
} // namespace

// Lays the card out from top to bottom: name, kind and rate beside the balance, then the bar, the
// facts and the history line. The initialiser list sets m_debt first because barColor reads it
// while the bar is being built.
FinDebtCard::FinDebtCard(const DebtItem &debt, const QDate &today, QWidget *parent) : QFrame(parent), m_debt(debt)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(debt.name);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *tags = new QWidget;
    auto *flow = new FlowLayout(8, 4, false, tags);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *name = smallText(debt.name, Vexo::text, 14, QFont::Bold);
    name->setObjectName(QStringLiteral("debtName"));
    name->setMaximumWidth(420);
    // Shortened to the same 420 pixels as the maximum width, so a long name ends in an ellipsis
    // instead of being cut mid-letter. The tooltip and the accessible name keep it whole.
    name->setText(QFontMetrics(name->font()).elidedText(debt.name, Qt::ElideRight, 420));
    name->setToolTip(debt.name);
    flow->addWidget(name);
    QColor chipFill = Vexo::err;
    chipFill.setAlphaF(0.14);
    auto *kind = smallText(debt.kind, Vexo::err, 10, QFont::DemiBold);
    // Replaces the style sheet set by smallText. The fill needs the ARGB form of the name, since
    // the plain one drops the alpha and would give a solid chip.
    kind->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 7px;")
                            .arg(Vexo::err.name(), chipFill.name(QColor::HexArgb)));
    flow->addWidget(kind);
    // Without interest there is no rate label, and aprText stays empty.
    if (debt.rate > 0) {
        m_apr = finAprText(debt.rate);
        flow->addWidget(smallText(m_apr, Vexo::warn, 11, QFont::DemiBold));
    }
    top->addWidget(tags, 1);
    auto *owed = new MoneyText(Money::fmt(debt.remaining, 2));
    owed->setObjectName(QStringLiteral("debtOwed"));
    owed->setFont(vFont(16, QFont::ExtraBold));
    owed->setColor(Vexo::err);
    owed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(owed, 0, Qt::AlignTop);
    col->addLayout(top);

    m_bar = new DebtBar(debt.progress(), barColor());
    col->addWidget(m_bar);

    auto *facts = new QWidget;
    auto *line = new FlowLayout(12, 4, false, facts);
    line->setContentsMargins(0, 0, 0, 0);
    // Each text goes into m_facts as well as on screen, so facts() lists them in the order shown.
    m_facts << finPaidOffText(debt);
    line->addWidget(smallMoney(m_facts.last(), Vexo::muted));
    if (debt.monthlyPayment > 0) {
        m_facts << Money::fmt(debt.monthlyPayment, 2) + QStringLiteral("/mo");
        line->addWidget(smallMoney(m_facts.last(), Vexo::muted));
    }
    const std::optional<int> left = debt.monthsLeft();
    // A known number of months gives the payoff text, counted from today. No number although both
    // payment and rate are above 0 is taken as a payment that interest eats up, such as 50 a month
    // against 100 of interest. Without a payment or without a rate nothing is added.
    if (left) {
        m_facts << finPayoffText(*left, today);
        line->addWidget(smallText(m_facts.last(), Vexo::ok, 11, QFont::DemiBold));
    } else if (debt.monthlyPayment > 0 && debt.rate > 0) {
        m_facts << QStringLiteral("payment doesn't cover interest!");
        line->addWidget(smallText(m_facts.last(), Vexo::err, 11, QFont::DemiBold));
    }
    col->addWidget(facts);

    // One value makes no line, so the history appears from the second log entry on. An entry
    // without a number under "v" counts as 0.
    if (debt.log.size() >= 2) {
        QList<double> values;
        for (const QJsonValue &v : debt.log)
            values << v.toObject().value(QStringLiteral("v")).toDouble(0);
        m_spark = new FinSpark(values, Vexo::err, QSize(120, 24));
        m_spark->setObjectName(QStringLiteral("spark"));
        col->addWidget(m_spark);
    }
}

// Purple while paying off, the ok colour once progress reaches 1.
QColor FinDebtCard::barColor() const { return m_debt.progress() >= 1 ? Vexo::ok : Vexo::purple; }

void FinDebtCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = Vexo::line;
    edge.setAlphaF(0.6);
    paintFramedBox(p, rect(), 12, underMouse() ? Vexo::panel2 : Vexo::panel, edge);
}

void FinDebtCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && onOpen) {
        auto fn = onOpen; // the reload after the editor may delete this card
        fn(m_debt);
        // Leaves at once: after the call the card may be gone, so no member and no base method may
        // be used. The local copy of the function is needed for the same reason, as it would
        // otherwise be destroyed while running.
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

FinDebtsTab::FinDebtsTab(QWidget *parent) : QWidget(parent)
{
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(12);
    // An empty placeholder that holds the top position in the column until setDebts swaps in the
    // real tiles.
    m_totals = new QWidget;
    m_col->addWidget(m_totals);
    auto *note = vLabel(QStringLiteral("Counts against your net worth. Track the mortgage under House on the Cashflow "
                                       "tab so it isn't counted twice."));
    note->setObjectName(QStringLiteral("debtNote"));
    note->setWordWrap(true);
    note->setFont(vFont(12));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::faint.name()));
    m_col->addWidget(note);
    m_empty = new QLabel(QStringLiteral("No debts tracked \u2014 lucky you!\nAdd student loans, credit cards or car "
                                        "payments to watch them shrink."));
    m_empty->setObjectName(QStringLiteral("debtsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(vFont(13));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::faint.name()));
    m_col->addWidget(m_empty, 1);
    m_scroll = kit::scrollArea(nullptr, nullptr, true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_col->addWidget(m_scroll, 1);
    // Brings the tab into its empty state, with zero totals and the hint visible. It has to come
    // last because setDebts uses the widgets created above.
    setDebts({}, QDate::currentDate());
}

void FinDebtsTab::setDebts(const QList<DebtItem> &debts, const QDate &today)
{
    // Summed in whole cents, so that many small amounts don't pile up rounding errors: 0.10 and
    // 0.20 become 10 + 20 = 30 and then 0.30.
    qint64 owed = 0, monthly = 0, repaid = 0; // cents
    for (const DebtItem &d : debts) {
        owed += toCents(d.remaining);
        monthly += toCents(d.monthlyPayment);
        repaid += toCents(d.paidOff());
    }
    const double total = fromCents(owed), payments = fromCents(monthly), paid = fromCents(repaid);
    auto *totals = new QWidget;
    totals->setObjectName(QStringLiteral("debtTotals"));
    auto *flow = new FlowLayout(10, 10, false, totals);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new FinStatTile(QStringLiteral("Total debt"), Money::fmt(total, 2), Vexo::err,
                                    QStringLiteral("trending_down")));
    flow->addWidget(new FinStatTile(QStringLiteral("Payments / month"), Money::fmt(payments, 2), Vexo::warn,
                                    QStringLiteral("payments")));
    flow->addWidget(
        new FinStatTile(QStringLiteral("Paid off"), Money::fmt(paid, 2), Vexo::ok, QStringLiteral("task_alt")));
    // replaceWidget keeps the tiles at the top of the column but doesn't delete the old widget, so
    // that is done separately, once control is back in the event loop.
    m_col->replaceWidget(m_totals, totals);
    m_totals->deleteLater();
    m_totals = totals;

    auto *list = new QWidget;
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    // Cards are made for the first kRowPage debts only, with a line below for the rest. The totals
    // above still count every debt.
    for (const DebtItem &d : debts.mid(0, kRowPage)) {
        auto *card = new FinDebtCard(d, today);
        // onEdit is looked up at the click, not now, so it can be set after the cards were built.
        card->onOpen = [this](const DebtItem &debt) {
            if (onEdit)
                onEdit(debt);
        };
        cards->addWidget(card);
    }
    if (QLabel *more = moreRowsLine(debts.size() - kRowPage))
        cards->addWidget(more, 0, Qt::AlignHCenter);
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    cards->addStretch(1);
    // Pointers obtained earlier from cards() are dead after this line, and m_list has to move to
    // the new list right away.
    m_scroll->setWidget(list); // deletes the list before
    m_list = list;
    // The hint and the list share the same space, and one of them is visible at a time.
    m_empty->setVisible(debts.isEmpty());
    m_scroll->setVisible(!debts.isEmpty());
}

// Returns the cards of the current list, which can be fewer than the debts because of the page
// limit.
QList<FinDebtCard *> FinDebtsTab::cards() const
{
    return m_list ? m_list->findChildren<FinDebtCard *>() : QList<FinDebtCard *>();
}

} // namespace vexo
