/*
 * Reads the subscriptions and the two alert switches, then shapes them on the thread pool into one
 * snapshot: figures per row, totals, the band of near renewals, the filtered list and the
 * differences from the snapshot on screen. The band, the list and the changed rows are all indices
 * into `rows`, so they mean something only beside a snapshot with the same subscriptions in the
 * same places. The text functions towards the end turn those figures into labels and keep no
 * state.
 */
#include "ui/subscriptions/subs_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/settings/setting_store.h"
#include "core/settings/subs_settings.h"
#include "core/tables.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <vector>

namespace vexo {

namespace {
// toLower, with a short way for plain ASCII names (most of them), where it gives the same:
// the full case mapping of ten thousand names is a good part of a load.
QString lowered(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return name.toLower();
    QString out = name;
    // Only A to Z move: in "Zoo" the Z, 90, becomes z, 122, and the rest stays.
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}
} // namespace

SubsSnapshot subsSnapshotOf(QList<Subscription> subs, const QDate &today, bool yearly, bool monthly)
{
    SubsSnapshot s;
    s.alertsYearly = yearly;
    s.alertsMonthly = monthly;
    s.rows.reserve(subs.size());
    QSet<QString> cats;
    // Taken before the loop, which moves each subscription out of `subs`; counted afterwards, the
    // totals would come from emptied records.
    const SubscriptionCosts costs = SubscriptionCosts::of(subs, today);
    for (Subscription &sub : subs) {
        SubRow r;
        r.ended = sub.endedOn(today);
        r.active = sub.activeOn(today);
        r.next = sub.nextPaymentOn(today);
        r.daysLeft = Subscription::daysLeftTo(r.next, today);
        r.monthly = sub.monthlyCost();
        r.nameLower = lowered(sub.name);
        if (!sub.category.isEmpty())
            cats.insert(sub.category);
        // The last use of `sub`: each figure and the category above must be read before this move.
        r.sub = std::move(sub);
        s.rows << std::move(r);
    }
    s.activeCount = costs.active;
    s.monthlyTotal = costs.perMonth();
    s.yearlyTotal = costs.perYear();
    s.categories = QStringList(cats.begin(), cats.end());
    std::sort(s.categories.begin(), s.categories.end());
    // Thirty days left is in, 31 is out. A row without a payment date never enters, which lets the
    // sort below read daysLeft unchecked.
    for (int i = 0; i < s.rows.size(); ++i) {
        const SubRow &r = s.rows.at(i);
        if (r.active && r.daysLeft && *r.daysLeft <= 30)
            s.band << i;
    }
    // Stable, so rows due on the same day keep their order in `rows`.
    std::stable_sort(s.band.begin(), s.band.end(),
                     [&](int a, int b) { return *s.rows.at(a).daysLeft < *s.rows.at(b).daysLeft; });
    return s;
}

// A field left out of this comparison can change without the row counting as changed. One that the
// card starts to show belongs here and in the key built by SubsDelegate::paint.
bool subsLookAlike(const SubRow &a, const SubRow &b)
{
    const Subscription &x = a.sub, &y = b.sub;
    return x.id == y.id && x.price == y.price && a.monthly == b.monthly && a.active == b.active && a.ended == b.ended &&
           a.next == b.next && a.daysLeft == b.daysLeft && x.willNotRenew == y.willNotRenew && x.name == y.name &&
           x.cycle == y.cycle && x.category == y.category && x.status == y.status;
}

void compareSubsSnapshots(SubsSnapshot &fresh, const std::shared_ptr<const SubsSnapshot> &shown)
{
    // Each early return leaves comparedWith unset, so comparedWithIt answers false and
    // SubsModel::setRows compares the rows itself.
    if (!shown || shown->rows.size() != fresh.rows.size())
        return;
    QList<int> changed;
    for (int i = 0; i < fresh.rows.size(); ++i) {
        const SubRow &now = fresh.rows.at(i), &before = shown->rows.at(i);
        if (now.sub.id != before.sub.id || !now.sub.id)
            return; // other subscriptions, or others in other places
        if (!subsLookAlike(now, before))
            changed << i;
    }
    // Equal indices are not enough, since a band row may look different now. With a band of 2 and
    // 5, a change in row 5 makes this false, while a change in row 7 leaves it true.
    bool bandSame = fresh.band == shown->band;
    if (bandSame && !changed.isEmpty()) {
        std::vector<bool> differs(fresh.rows.size(), false);
        for (const int i : changed)
            differs[i] = true;
        bandSame = std::none_of(fresh.band.cbegin(), fresh.band.cend(), [&](int i) { return differs[i]; });
    }
    // Held weakly, so a snapshot does not keep the one before it alive, and that one the one
    // before it.
    fresh.comparedWith = shown;
    fresh.changed = std::move(changed);
    fresh.bandSame = bandSame;
}

QCoro::Task<SubsSnapshot> loadSubscriptions(SubsFilter filter, std::shared_ptr<const SubsSnapshot> shown)
{
    AppDb &db = AppDb::instance();
    QList<Subscription> subs = co_await ops::subscriptions(db);
    const bool yearly = co_await settings::get(subs::kAlertsYearly);
    const bool monthly = co_await settings::get(subs::kAlertsMonthly);
    // The per-row figures of thousands of subscriptions, and their order in the list, are worked
    // out on the thread pool.
    auto shaping = offUiThread([subs = std::move(subs), today = Clock::current().date(), yearly, monthly,
                                filter = std::move(filter), shown = std::move(shown)]() mutable {
        // The order matters: the list needs the finished rows, `filter` is moved away only after
        // subsFiltered has read it, and the comparison needs both rows and band.
        SubsSnapshot s = subsSnapshotOf(std::move(subs), today, yearly, monthly);
        s.listed = subsFiltered(s, filter);
        s.listedFor = std::move(filter);
        compareSubsSnapshots(s, shown);
        return s;
    });
    co_return co_await std::move(shaping);
}

// An unset criterion lets every row through, while a category set to the empty string picks the
// rows without one. Indices are gathered in `rows` order and each sort is stable, so that order
// settles ties.
QList<int> subsFiltered(const SubsSnapshot &s, const SubsFilter &f)
{
    QList<int> out;
    out.reserve(s.rows.size());
    for (int i = 0; i < s.rows.size(); ++i) {
        const Subscription &sub = s.rows.at(i).sub;
        if ((f.status && sub.status != *f.status) || (f.cycle && sub.cycle != *f.cycle) ||
            (f.category && sub.category != *f.category))
            continue;
        out << i;
    }
    const auto &rows = s.rows;
    if (f.sort == QLatin1String("costM")) {
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return rows[a].monthly > rows[b].monthly; });
    } else if (f.sort == QLatin1String("category")) {
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            // Categories go by character code, so rows without one come first; within a category
            // the dearest per month leads.
            const int c = QString::compare(rows[a].sub.category, rows[b].sub.category);
            return c != 0 ? c < 0 : rows[a].monthly > rows[b].monthly;
        });
    } else if (f.sort == QLatin1String("name")) {
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return rows[a].nameLower < rows[b].nameLower; });
    } else {
        // "due" and any sort name not matched above end here. A row without a next payment counts
        // as 99999 days away and so goes last.
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            return rows[a].daysLeft.value_or(99999) < rows[b].daysLeft.value_or(99999);
        });
    }
    return out;
}

QString subsBandDue(int days)
{
    if (days == 0)
        return QStringLiteral("today!");
    return QStringLiteral("in %1 day%2").arg(days).arg(days == 1 ? QString() : QStringLiteral("s"));
}

QString subsRowDue(int days) { return days == 0 ? QStringLiteral("today") : QStringLiteral("%1 d").arg(days); }

QString subsMobileDue(int days) { return days > 0 ? QStringLiteral("in %1d").arg(days) : QStringLiteral("today"); }

QString subsAlertsLabel(bool yearly, bool monthly)
{
    if (yearly && monthly)
        return QStringLiteral("Alerts: all");
    if (yearly)
        return QStringLiteral("Alerts: yearly");
    return monthly ? QStringLiteral("Alerts: monthly") : QStringLiteral("Alerts: off");
}

QString subsMobileLine(const SubRow &r)
{
    QStringList parts{r.sub.cycle};
    // The locale is fixed to English, so the month reads "Jun" whatever the system language.
    if (r.next && r.active)
        parts << QStringLiteral("next ") + QLocale(QLocale::English).toString(*r.next, QStringLiteral("d MMM"));
    if (r.sub.willNotRenew)
        parts << QStringLiteral("won't renew");
    if (!r.active)
        parts << r.sub.status.toLower();
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString subsMonthlyPill(double total) { return Money::fmt(total) + QStringLiteral(" / month"); }
QString subsYearlyPill(double total) { return Money::round(total) + QStringLiteral(" / year"); }

SectionLoader<SubsSnapshot> subscriptionsLoader(std::function<SubsFilter()> filter,
                                                std::function<std::shared_ptr<const SubsSnapshot>()> shown)
{
    return {{table::kSubscriptions, subs::kAlertsYearly.change(), subs::kAlertsMonthly.change()},
            true, // the renewal band counts days from today
            [filter = std::move(filter), shown = std::move(shown)](LiveReload::Ticket) {
                // Both functions are called afresh at each load, not once when the loader is
                // built. Without `filter` the default one applies, sorted by due date; without
                // `shown` nothing is compared.
                return loadSubscriptions(filter ? filter() : SubsFilter{},
                                         shown ? shown() : std::shared_ptr<const SubsSnapshot>());
            }};
}

} // namespace vexo
