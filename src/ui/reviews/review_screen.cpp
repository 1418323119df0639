/*
 * Shows one weekly review and updates it with each new result. A review reaches apply() through
 * the binding, and apply() either rewrites the figure texts in the cards already on the page or
 * discards the content and builds it again. sameBesideFigures() makes that choice by comparing
 * what the page shows apart from those texts, while figures() feeds the build, the rewrite and the
 * comparison alike. The rewrite finds its labels by the object names and the statLabel property
 * that stat() sets, so these strings have to stay in step.
 */
#include "ui/reviews/review_screen.h"

#include "core/money.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace vexo {

namespace {

const LoaderRegistrationOf kReviews("reviews", &weeklyReviewLoader);

// Works on a copy, so the palette's own text colour keeps its alpha. The palette is read at the
// moment of the call: a label keeps the colour it was built with, while HabitBar asks again at
// each paint.
QColor onSurface(double opacity)
{
    QColor c = Vexo::text;
    c.setAlphaF(opacity);
    return c;
}

// The sheet selects by object name, so the border and background stay on the frame and do not
// spread to the labels inside it. The colours are written into the sheet as text, which is why
// apply() rebuilds the page when the palette has changed. The card has no parent until a layout
// takes it in.
QFrame *surfaceCard(int radius)
{
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("reviewCard"));
    f->setStyleSheet(QStringLiteral("#reviewCard{background:%1;border:1px solid %2;border-radius:%3px;}")
                         .arg(Vexo::panel.name(), Vexo::line.name())
                         .arg(radius));
    return f;
}

QLabel *header(const QString &text)
{
    auto *l = vLabel(text, TextRole::muted);
    setCssFont(l, vFont(15, QFont::Bold));
    return l;
}

// The comparison label exists only when the figure came with one. A later text update can reword
// it but not add or remove it, so a change in its presence has to lead to a rebuild.
QWidget *stat(const QString &label, const QString &value, const std::optional<QString> &comparison, const QString &icon,
              const QColor &color)
{
    auto *card = surfaceCard(12);
    card->setFixedWidth(168);
    card->setMinimumHeight(104); // the same height with or without a comparison line
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new VIcon(icon, 15, color));
    auto *l = vLabel(label, TextRole::muted);
    setCssFont(l, vFont(11.5));
    top->addWidget(l, 1);
    col->addLayout(top);
    auto *v = vLabel(value);
    v->setObjectName(QStringLiteral("statValue"));
    setCssFont(v, vFont(21, QFont::ExtraBold));
    col->addWidget(v);
    if (comparison) {
        auto *c = vLabel(*comparison);
        c->setObjectName(QStringLiteral("statComparison"));
        setCssFont(c, vFont(10.5));
        setCssColor(c, onSurface(0.5));
        col->addWidget(c);
    }
    // This is how apply() finds the card of a figure, so no two figures may share a label. The
    // money tiles are named reviewCard too, but without this property they match no figure.
    card->setProperty("statLabel", label);
    return card;
}

class HabitBar : public QWidget {
public:
    // The corner radius of 3.5 used in painting is half of this height and gives the bar round
    // ends; change the two together.
    HabitBar(double fill, QColor color) : m_fill(fill), m_color(std::move(color)) { setFixedHeight(7); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(onSurface(0.1));
        p.drawRoundedRect(rect(), 3.5, 3.5);
        p.setBrush(m_color);
        // The clamp keeps the fill inside the track when more was done than scheduled: 5 of 4
        // gives 1.25 and is drawn as 1. At a width of 200, 3 of 4 fills 150.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_fill, 0.0, 1.0), height()), 3.5, 3.5);
    }

private:
    double m_fill;
    QColor m_color;
};

QWidget *habitRow(const ReviewHabitLine &h)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 2, 0, 2);
    l->setSpacing(10);
    auto *name = vLabel(QString());
    setCssFont(name, vFont(13.5));
    name->setFixedWidth(150);
    // Elided only after the font is set, because the cut depends on that font's metrics. The width
    // here has to equal the label's fixed width; the tooltip keeps the whole name.
    name->setText(name->fontMetrics().elidedText(h.name, Qt::ElideRight, 150));
    name->setToolTip(h.name);
    l->addWidget(name);
    // 3 of 4 gives a fill of 0.75 in purpleHi, 4 of 4 a whole bar in the ok colour. With nothing
    // scheduled the fill is set to 0, which avoids dividing by zero, and only the track shows.
    const bool full = h.done >= h.scheduled;
    l->addWidget(new HabitBar(h.scheduled ? double(h.done) / h.scheduled : 0, full ? Vexo::ok : Vexo::purpleHi), 1);
    auto *t = vLabel(QStringLiteral("%1/%2").arg(h.done).arg(h.scheduled), TextRole::muted);
    setCssFont(t, vFont(12));
    l->addWidget(t);
    return row;
}

QWidget *moneyTile(const QString &label, const QColor &color, double amount)
{
    auto *card = surfaceCard(12);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    auto *l = vLabel(label, TextRole::muted);
    setCssFont(l, vFont(11.5));
    col->addWidget(l);
    // Blurred like every other amount while amounts are hidden.
    auto *v = new MoneyText(Money::fmt(amount));
    v->setFont(vFont(16, QFont::ExtraBold));
    v->setColor(color);
    // With the horizontal hint ignored, a long amount does not widen its tile, and the three tiles
    // can share the row evenly.
    v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    col->addWidget(v);
    return card;
}

// The four figure cards: label, value, comparison, icon, colour.
struct Figure {
    QString label, value;
    std::optional<QString> comparison;
    QString icon;
    QColor color;
};

// The list order is the order of the cards on the page. Workouts and Journalled carry no
// comparison, whatever the review holds.
QList<Figure> figures(const WeeklyReview &r)
{
    return {{QStringLiteral("Tasks done"), QString::number(r.todosThis), reviewDelta(r.todosThis, r.todosLast),
             QStringLiteral("check_circle"), Vexo::ok},
            {QStringLiteral("Focus"), reviewHm(r.focusThis), reviewDelta(r.focusThis, r.focusLast),
             QStringLiteral("timer"), Vexo::purpleHi},
            {QStringLiteral("Workouts"), reviewDays(r.workoutDays), std::nullopt, QStringLiteral("fitness_center"),
             Vexo::warn},
            {QStringLiteral("Journalled"), reviewDays(r.journalDays), std::nullopt, QStringLiteral("menu_book"),
             Vexo::purpleHi}};
}

// Whether two reviews show the same beside the figures' texts: the week, which figures carry a
// comparison, the habits, the money and the goals shown.
bool sameBesideFigures(const WeeklyReview &a, const WeeklyReview &b)
{
    // The amounts are compared exactly, so the smallest difference leads to a rebuild. That is
    // needed because the rewrite in apply() does not touch the money tiles.
    if (a.weekStart != b.weekStart || a.moneyIn != b.moneyIn || a.moneyOut != b.moneyOut || a.moneyNet != b.moneyNet)
        return false;
    // figures() returns the same number of entries for any review, so one index serves both lists.
    // Only the presence of a comparison counts here, as its wording can be changed in place.
    const QList<Figure> fa = figures(a), fb = figures(b);
    for (qsizetype i = 0; i < fa.size(); ++i)
        if (fa[i].comparison.has_value() != fb[i].comparison.has_value())
            return false;
    // The full counts are compared although only the first kRowPage habits get a row, because the
    // line about further rows depends on the total.
    if (a.habits.size() != b.habits.size())
        return false;
    for (qsizetype i = 0; i < std::min<qsizetype>(a.habits.size(), kRowPage); ++i) {
        const ReviewHabitLine &x = a.habits[i], &y = b.habits[i];
        if (x.name != y.name || x.done != y.done || x.scheduled != y.scheduled)
            return false;
    }
    // Goals past the cut leave no trace on the page, so a change among them needs no rebuild.
    const QList<Goal> ga = a.openGoals.mid(0, kReviewGoalsShown), gb = b.openGoals.mid(0, kReviewGoalsShown);
    if (ga.size() != gb.size())
        return false;
    for (qsizetype i = 0; i < ga.size(); ++i)
        if (ga[i].title != gb[i].title || ga[i].colorValue != gb[i].colorValue || ga[i].period != gb[i].period ||
            ga[i].year != gb[i].year || ga[i].quarter != gb[i].quarter)
            return false;
    return true;
}

} // namespace

ReviewScreen::ReviewScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reviewScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    m_col = new QVBoxLayout(inner);
    m_col->setContentsMargins(20, 16, 20, 28);
    m_col->setSpacing(8);
    outer->addWidget(kit::scrollArea(inner, nullptr, true));
    m_status = vLabel(QStringLiteral("Adding up your week…"), TextRole::faint);
    m_status->setAlignment(Qt::AlignCenter);
    m_col->addWidget(m_status, 1);
    // Bound last: the callbacks write to m_status and apply() inserts into m_col, so both have to
    // exist by now.
    m_binding = bindScreen(this, kReviews.make(), [this](WeeklyReviewPtr r) { apply(std::move(r)); },
                           {QStringLiteral("Adding up your week…"), QStringLiteral("Couldn't add up your week"),
                            [this](const QString &text) { m_status->setText(text); }});
}

// The review must not be null, as it is dereferenced at once. Both ways through end with loaded().
void ReviewScreen::apply(WeeklyReviewPtr review)
{
    // Holds on to the previous review for the comparison below; it is null on the first call,
    // which therefore builds the page.
    const WeeklyReviewPtr last = std::exchange(m_review, std::move(review));
    const WeeklyReview &r = *m_review;
    m_status->hide();
    // A write that moved only the figures (a to-do done, a focus session) changes their texts:
    // building the page again, every card styled anew, cost the reload most of its time.
    if (m_content && last && m_builtLight == Vexo::light && sameBesideFigures(*last, r)) {
        for (const Figure &f : figures(r))
            for (QWidget *card : m_content->findChildren<QWidget *>(QStringLiteral("reviewCard")))
                if (card->property("statLabel").toString() == f.label) {
                    if (auto *v = card->findChild<QLabel *>(QStringLiteral("statValue")); v && v->text() != f.value)
                        v->setText(f.value);
                    // Both reviews agree on which figures have a comparison by this point, so no
                    // label is missing or left over.
                    auto *c = card->findChild<QLabel *>(QStringLiteral("statComparison"));
                    if (c && f.comparison && c->text() != *f.comparison)
                        c->setText(*f.comparison);
                }
        Q_EMIT loaded();
        return;
    }
    kit::discardWidget(m_content);
    // Kept with the content, since the cards and labels below take their colours from the palette
    // in force now.
    m_builtLight = Vexo::light;
    m_content = new QWidget;
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *title = vLabel(QStringLiteral("Your week"));
    setCssFont(title, vFont(24, QFont::ExtraBold, true));
    col->addWidget(title);
    // Six days on is the last day of the week: a start on the 3rd gives a range to the 9th.
    auto *range = vLabel(reviewPretty(r.weekStart) + QStringLiteral(" – ") + reviewPretty(r.weekStart.addDays(6)));
    setCssFont(range, vFont(12.5));
    setCssColor(range, onSurface(0.6));
    col->addWidget(range);
    col->addSpacing(8);
    auto *cards = new QWidget;
    auto *flow = new FlowLayout(12, 12, false, cards);
    for (const Figure &f : figures(r))
        flow->addWidget(stat(f.label, f.value, f.comparison, f.icon, f.color));
    col->addWidget(cards);
    col->addSpacing(18);
    if (!r.habits.isEmpty()) {
        col->addWidget(header(QStringLiteral("Habits")));
        for (const ReviewHabitLine &h : r.habits.mid(0, kRowPage))
            col->addWidget(habitRow(h));
        // The difference is zero or less when every habit has a row; a null result adds no line.
        if (QLabel *more = moreRowsLine(r.habits.size() - kRowPage))
            col->addWidget(more);
        col->addSpacing(18);
    }
    col->addWidget(header(QStringLiteral("Money this week")));
    auto *money = new QHBoxLayout;
    money->setSpacing(12);
    const double net = r.moneyNet;
    money->addWidget(moneyTile(QStringLiteral("In"), Vexo::ok, r.moneyIn), 1);
    money->addWidget(moneyTile(QStringLiteral("Out"), Vexo::err, r.moneyOut), 1);
    // A net of exactly zero takes the ok colour.
    money->addWidget(moneyTile(QStringLiteral("Net"), net >= 0 ? Vexo::ok : Vexo::err, net), 1);
    col->addLayout(money);
    col->addSpacing(18);
    if (!r.openGoals.isEmpty()) {
        col->addWidget(header(QStringLiteral("Goals still open")));
        for (const Goal &g : r.openGoals.mid(0, kReviewGoalsShown)) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("reviewGoal"));
            auto *l = new QHBoxLayout(row);
            l->setContentsMargins(0, 2, 0, 2);
            // fromRgba() keeps the alpha byte, which the plain QColor constructor for a QRgb
            // ignores: 0x80FF0000 stays a half transparent red.
            l->addWidget(new VIcon(QStringLiteral("flag"), 15, QColor::fromRgba(QRgb(g.colorValue))));
            auto *t = vLabel(g.title);
            t->setObjectName(QStringLiteral("reviewGoalTitle"));
            setCssFont(t, vFont(13.5));
            t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            t->setToolTip(g.title);
            l->addWidget(t, 1);
            // Any period other than "year" is shown as a quarter, so quarter 3 reads "Q3".
            auto *when = vLabel(g.period == QLatin1String("year") ? QString::number(g.year)
                                                                  : QStringLiteral("Q%1").arg(g.quarter));
            setCssFont(when, vFont(11.5));
            setCssColor(when, onSurface(0.5));
            l->addWidget(when);
            col->addWidget(row);
        }
        col->addSpacing(18);
    }
    // Takes up the spare height, so a short review stays at the top instead of spreading its rows.
    col->addStretch(1);
    m_col->addWidget(m_content, 1);
    Q_EMIT loaded();
}

} // namespace vexo
