/*
 * Turns the money records into column maps and back, and works out the figures drawn from them:
 * payoff time of a debt, payment dates and costs of subscriptions, savings rate and runway. A
 * toRow and its fromRow must agree on column names, because nothing else ties the two together.
 * Payment dates and cost totals share cycleMonthsOf for the length of a cycle, and activeOn
 * decides whether a subscription counts. Day-dependent figures are computed against a day passed
 * in, and the variants without one hand over the clock's date. Where an even result must come out
 * exact, amounts go through whole cents first.
 */
#include "core/records/finance.h"

#include "core/cents.h"
#include "core/iso_time.h"
#include "core/records/field_codec.h"
#include "core/records/subscription_cycle.h"

#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vexo {

namespace {
// An unset moment stays in the map as a null value, unlike an unset id, whose key is left out.
QVariant isoOrNull(const std::optional<QDateTime> &t) { return t ? QVariant(localIso(*t)) : QVariant(); }
std::optional<QDateTime> optMoment(const Row &r, QStringView col)
{
    const auto text = r.optText(col);
    return text ? parseLocalIso(*text) : std::nullopt;
}
// The cache key is the stored text itself. A text that gives no moment is remembered too, so a
// repeated bad value is also parsed once.
std::optional<QDateTime> optMoment(const Row &r, QStringView col, Subscription::Moments &moments)
{
    const auto text = r.optText(col);
    if (!text)
        return std::nullopt;
    auto it = moments.constFind(*text);
    // insert() returns the new element's position, so the return below serves both a hit and a
    // miss.
    if (it == moments.cend())
        it = moments.insert(*text, parseLocalIso(*text));
    return *it;
}
} // namespace

// ---- FinEntry ----

ToneColor FinEntry::kindColor(const QString &kind)
{
    if (kind == QLatin1String("Income"))
        return ToneColor::palette(Tone::ok);
    if (kind == QLatin1String("Expense"))
        return ToneColor::palette(Tone::err);
    // "Investment" and any unknown kind end up here; the comparisons above are case-sensitive.
    return ToneColor::fixedColor(0xFFE7C84E);
}

QVariantMap FinEntry::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("title"), title);
    m.insert(QStringLiteral("kind"), kind);
    m.insert(QStringLiteral("category"), category);
    m.insert(QStringLiteral("amount"), amount);
    // An invalid date is replaced by the current moment, so the column never gets the text of an
    // invalid one.
    m.insert(QStringLiteral("date"), localIso(date.isValid() ? date : Clock::current()));
    m.insert(QStringLiteral("notes"), notes); // lint: not a table (column)
    m.insert(QStringLiteral("recurring"), recurring ? 1 : 0);
    m.insert(QStringLiteral("profileId"), profileId ? QVariant(*profileId) : QVariant());
    m.insert(QStringLiteral("invoicePath"), invoicePath);
    return m;
}

FinEntry FinEntry::fromRow(const Row &r)
{
    FinEntry e;
    e.id = r.optInteger(u"id");
    // The title is the only column read strictly here: a row without a proper text fails, while
    // the other columns fall back to a default or stay unset.
    e.title = r.requireText(u"title");
    e.kind = r.text(u"kind", QStringLiteral("Income"));
    e.category = r.text(u"category");
    e.amount = r.real(u"amount", 0);
    // A missing or unreadable date becomes the moment of reading, which places the entry in the
    // current month for sameMonth.
    e.date = optMoment(r, u"date").value_or(Clock::current());
    e.notes = r.text(u"notes"); // lint: not a table (column)
    e.recurring = r.flag(u"recurring");
    e.profileId = r.optInteger(u"profileId");
    e.invoicePath = r.text(u"invoicePath");
    return e;
}

// ---- FinProfile ----

QVariantMap FinProfile::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    // Widened to 64 bits because a colour with its top byte set does not fit a signed 32-bit
    // integer; fromRow narrows it back.
    m.insert(QStringLiteral("colorValue"), qint64(colorValue));
    m.insert(QStringLiteral("sortOrder"), sortOrder);
    return m;
}

FinProfile FinProfile::fromRow(const Row &r)
{
    FinProfile p;
    p.id = r.optInteger(u"id");
    p.name = r.requireText(u"name");
    p.colorValue = quint32(r.integer(u"colorValue", 0xFF4EA7E7));
    p.sortOrder = int(r.integer(u"sortOrder", 0));
    return p;
}

// ---- DebtItem ----

double DebtItem::paidOff() const
{
    // A negative original amount leaves nothing to have paid off.
    if (original <= 0)
        return 0;
    // The guard above also keeps the clamp's bounds in order. With 1000 originally owed, 1200
    // remaining gives 0 rather than -200, and -50 remaining gives 1000.
    return std::clamp(original - remaining, 0.0, original);
}

double DebtItem::progress() const
{
    if (original <= 0)
        return 0;
    return std::clamp(paidOff() / original, 0.0, 1.0);
}

// Zero means nothing is owed, while no value means the debt never ends at this payment or the
// count does not fit an int. Without interest the count is an integer division; with interest it
// comes from the annuity formula.
std::optional<int> DebtItem::monthsLeft() const
{
    if (remaining <= 0)
        return 0;
    if (monthlyPayment <= 0)
        return std::nullopt;
    // A positive payment far below a cent can still become 0 here, hence the second check before
    // the division.
    const qint64 owed = toCents(remaining), payment = toCents(monthlyPayment);
    if (rate <= 0) {
        // In whole cents: 1,014.00 at 67.60 a month is 15 payments, not 15.000000000000002.
        if (payment <= 0)
            return std::nullopt;
        // Adding payment - 1 rounds the division up, so a last partial payment counts as a month:
        // 100.00 at 30.00 is (10000 + 2999) / 3000 = 4.
        const qint64 n = (owed + payment - 1) / payment;
        return n > std::numeric_limits<int>::max() ? std::nullopt : std::optional<int>(int(n));
    }
    // Yearly percent to a monthly fraction: 12 becomes 0.01.
    const double r = rate / 100 / 12;
    // At 12 percent, 1000 grows by 10 a month, so a payment of 10 or less never reduces it. This
    // check also keeps the argument of the first logarithm below above zero.
    if (monthlyPayment <= remaining * r)
        return std::nullopt; // the payment never covers the interest
    // For 1000 at 12 percent and 100 a month: -log(0.9) / log(1.01) is about 10.59, which is
    // rounded up to 11 months.
    const double n = -std::log(1 - remaining * r / monthlyPayment) / std::log(1 + r);
    // A rate so small that 1 + r equals 1 makes the divisor zero. The upper bound matters because
    // converting an oversized double to int is undefined.
    if (!std::isfinite(n) || n > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    // A count that is whole but for the last bits of the logarithms is that count.
    const double near = std::round(n);
    return int(std::abs(n - near) < 1e-9 * std::max(1.0, near) ? near : std::ceil(n));
}

QVariantMap DebtItem::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("kind"), kind);
    m.insert(QStringLiteral("original"), original);
    m.insert(QStringLiteral("remaining"), remaining);
    m.insert(QStringLiteral("rate"), rate);
    m.insert(QStringLiteral("monthlyPayment"), monthlyPayment);
    m.insert(QStringLiteral("notes"), notes); // lint: not a table (column)
    m.insert(QStringLiteral("log"), QString::fromUtf8(QJsonDocument(log).toJson(QJsonDocument::Compact)));
    return m;
}

DebtItem DebtItem::fromRow(const Row &r)
{
    DebtItem d;
    d.id = r.optInteger(u"id");
    // Unlike an entry's title, a debt's name may be null and then reads as empty; a value of
    // another type still fails the row.
    d.name = requireTextOrEmpty(r, u"name");
    d.kind = r.text(u"kind", QStringLiteral("Other"));
    d.original = r.real(u"original", 0);
    d.remaining = r.real(u"remaining", 0);
    d.rate = r.real(u"rate", 0);
    d.monthlyPayment = r.real(u"monthlyPayment", 0);
    d.notes = r.text(u"notes"); // lint: not a table (column)
    // Text that is not a JSON array leaves the log empty, and the rest of the debt still loads.
    const QJsonDocument doc = QJsonDocument::fromJson(r.text(u"log").toUtf8());
    if (doc.isArray())
        d.log = doc.array();
    return d;
}

// ---- NetWorthSnapshot ----

QVariantMap NetWorthSnapshot::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("month"), month);
    m.insert(QStringLiteral("liquid"), liquid);
    m.insert(QStringLiteral("inventory"), inventory); // lint: not a table (column)
    m.insert(QStringLiteral("houseEquity"), houseEquity);
    m.insert(QStringLiteral("debt"), debt);
    return m;
}

NetWorthSnapshot NetWorthSnapshot::fromRow(const Row &r)
{
    NetWorthSnapshot s;
    s.id = r.optInteger(u"id");
    s.month = r.text(u"month");
    s.liquid = r.real(u"liquid", 0);
    s.inventory = r.real(u"inventory", 0); // lint: not a table (column)
    s.houseEquity = r.real(u"houseEquity", 0);
    s.debt = r.real(u"debt", 0);
    return s;
}

// ---- Subscription ----

bool Subscription::endedOn(const QDate &today) const { return willNotRenew && endDate && endDate->date() < today; }

// The status must match "Active" exactly, case included. The end date itself still counts as
// active, since endedOn needs a day strictly before `today`, and an end date without willNotRenew
// has no effect.
bool Subscription::activeOn(const QDate &today) const { return status == QLatin1String("Active") && !endedOn(today); }

namespace {

// The first payment day not before `target`, stepping cycle by cycle from `start`. Clamping only
// happens to days above the 28th; once the day is 28 or less every later step keeps it, and the
// walk jumps straight to the target instead of stepping through every past cycle. Gives up after
// `Subscription::kMaxCycles` cycles.
QDate firstPaymentFrom(const QDate &start, int months, const QDate &target)
{
    QDate d = start;
    int steps = 0;
    // Single steps are needed while the day can still be clamped: monthly from 31 January 2023 the
    // next date is 28 February, and the loop ends there because every month has a 28th.
    while (d < target && steps < Subscription::kMaxCycles && d.day() > 28) {
        d = d.addMonths(months); // QDate clamps the day to the target month's length
        ++steps;
    }
    if (d < target && steps < Subscription::kMaxCycles) {
        // Only whole months are compared, so the jump may land a little short. From 28 February to
        // a target of 30 June, behind is 4 and 28 June is too early, so n becomes 5 and the result
        // is 28 July. One extra cycle is enough, as it passes the target's month.
        const int behind = (target.year() - d.year()) * 12 + target.month() - d.month();
        int n = behind / months;
        if (d.addMonths(n * months) < target)
            ++n;
        // The steps already walked count towards the limit. When it cuts the jump short, the
        // returned date can lie before `target`.
        n = std::min(n, Subscription::kMaxCycles - steps);
        d = d.addMonths(n * months);
    }
    return d;
}

} // namespace

int Subscription::cycleMonthsOf(const QString &cycle)
{
    if (cycle.startsWith(QLatin1Char('y'), Qt::CaseInsensitive))
        return 12;
    if (cycle.compare(QLatin1String("Quarterly"), Qt::CaseInsensitive) == 0)
        return 3;
    return 1;
}

int cycleMonths(const Subscription &s) { return Subscription::cycleMonthsOf(s.cycle); }

SubscriptionCosts SubscriptionCosts::of(const QList<Subscription> &subs, const QDate &today)
{
    SubscriptionCosts c;
    for (const Subscription &s : subs) {
        if (!s.activeOn(today))
            continue;
        // The results of cycleMonthsOf (12, 3 and 1) all divide 12 evenly, so nothing is lost: a
        // quarterly 9.99 adds 999 * 4 = 3996 cents.
        c.perYearCents += toCents(s.price) * (12 / Subscription::cycleMonthsOf(s.cycle));
        ++c.active;
    }
    return c;
}

// 1200 is 12 months times 100 cents.
double SubscriptionCosts::perMonth() const { return double(perYearCents) / 1200; }
double SubscriptionCosts::perYear() const { return fromCents(perYearCents); }
// Scaling `cents` to a year first leaves a single division: 5000 cents against 12000 a year is
// (60000 - 12000) / 1200 = 40.
double SubscriptionCosts::monthLeft(qint64 cents) const { return double(cents * 12 - perYearCents) / 1200; }

std::optional<QDate> Subscription::nextPaymentOn(const QDate &today) const
{
    // A start date after `today` is itself the next payment, because the walk below does not move
    // from it.
    if (!startDate || !activeOn(today))
        return std::nullopt;
    // For a subscription that will not renew, the end date stands in for the next payment. It
    // cannot be before `today`, as activeOn has already ruled that out.
    if (willNotRenew && endDate)
        return endDate->date();
    // Each payment is one cycle on from the one before, so a day clamped once stays clamped
    // (31 January, 28 February, 28 March, ...).
    return firstPaymentFrom(startDate->date(), cycleMonths(*this), today);
}

// Both ends of the range are included. The status is not looked at, so callers that want only
// active subscriptions must filter them beforehand.
QList<QDate> paymentsBetween(const Subscription &s, const QDate &first, const QDate &last)
{
    QList<QDate> out;
    if (!s.startDate)
        return out;
    // The end date limits the list but is not added to it, unlike in nextPaymentOn; a payment
    // falling on that very day is kept.
    const std::optional<QDate> limit = s.willNotRenew && s.endDate ? std::optional(s.endDate->date()) : std::nullopt;
    const int months = cycleMonths(s);
    // The test against `first` matters when the walk gave up early and returned a date before the
    // range.
    for (QDate d = firstPaymentFrom(s.startDate->date(), months, first); d >= first && d <= last;
         d = d.addMonths(months))
        if (!limit || d <= *limit)
            out << d;
    return out;
}

std::optional<int> Subscription::daysLeftOn(const QDate &today) const
{
    return daysLeftTo(nextPaymentOn(today), today);
}

std::optional<int> Subscription::daysLeftTo(const std::optional<QDate> &next, const QDate &today)
{
    if (!next)
        return std::nullopt;
    // Calendar days: a day that is 23 or 25 hours long (clock change) still counts as one.
    return int(today.daysTo(*next));
}

// Each of these reads the clock anew. Code that combines several figures should take the day once
// and use the variants with a day, so that they agree across midnight.
bool Subscription::ended() const { return endedOn(Clock::current().date()); }
bool Subscription::active() const { return activeOn(Clock::current().date()); }
std::optional<int> Subscription::daysLeft() const { return daysLeftOn(Clock::current().date()); }

QDate Subscription::addCycle(const QDate &date, bool yearly)
{
    // QDate clamps the day to the target month's length (31 Jan + 1 month = 28/29 Feb).
    return date.addMonths(yearly ? 12 : 1);
}

QVariantMap Subscription::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("price"), price);
    m.insert(QStringLiteral("cycle"), cycle);
    m.insert(QStringLiteral("category"), category);
    m.insert(QStringLiteral("status"), status);
    m.insert(QStringLiteral("startDate"), isoOrNull(startDate));
    m.insert(QStringLiteral("willNotRenew"), willNotRenew ? 1 : 0);
    m.insert(QStringLiteral("endDate"), isoOrNull(endDate));
    m.insert(QStringLiteral("url"), url);
    m.insert(QStringLiteral("notes"), notes); // lint: not a table (column)
    return m;
}

Subscription Subscription::fromRow(const Row &r)
{
    // A throwaway cache lets single reads share the code of fromRowWith.
    Moments none;
    return fromRowWith(r, none);
}

Subscription Subscription::fromRowWith(const Row &r, Moments &moments)
{
    Subscription s;
    s.id = r.optInteger(u"id");
    s.name = r.requireText(u"name");
    s.price = r.real(u"price", 0);
    s.cycle = r.text(u"cycle", QStringLiteral("Monthly"));
    s.category = r.text(u"category");
    s.status = r.text(u"status", QStringLiteral("Active"));
    // An unreadable start date counts as unset, and the subscription then has no payments.
    s.startDate = optMoment(r, u"startDate", moments);
    s.willNotRenew = r.flag(u"willNotRenew");
    s.endDate = optMoment(r, u"endDate", moments);
    s.url = r.text(u"url");
    s.notes = r.text(u"notes"); // lint: not a table (column)
    return s;
}

// ---- FireStats ----

std::optional<double> FireStats::savingsRate() const
{
    // 3000 earned and 2400 spent gives 0.2; spending above income gives a negative rate. Without
    // income there is no rate, which also avoids dividing by zero.
    const qint64 in = toCents(income);
    if (in > 0)
        return double(in - toCents(expense)) / double(in);
    return std::nullopt;
}

double FireStats::monthlySpending() const { return months != 0 ? roundCents(expense) / months : 0; }

std::optional<double> FireStats::runwayMonths() const
{
    // savings / (expense / months), taken from whole cents so that an even split is exact.
    const qint64 spent = toCents(expense);
    // Savings of 12000 with 6000 spent over 6 months give 1200000 * 6 / 600000 = 12 months. The
    // cast comes first, so the product is formed in floating point and cannot overflow an integer.
    if (months != 0 && spent > 0)
        return double(toCents(savings)) * months / double(spent);
    return std::nullopt;
}

// ---- runway text ----

namespace {
QString trimmed(double v)
{
    const double r = std::round(v * 10) / 10 + 0.0; // halves away from zero; no "-0"
    // Checked after rounding, so 2.04 prints as "2" and 2.46 as "2.5".
    if (r == std::trunc(r))
        return QString::number(qint64(r));
    return QString::number(r, 'f', 1);
}
} // namespace

QString formatRunway(std::optional<double> months)
{
    if (!months || std::isnan(*months) || std::isinf(*months))
        return QStringLiteral("\u221E");
    // The unit is chosen before rounding: 11.96 months prints as "12 mo", while 12 prints as "1
    // yr".
    if (*months >= 12)
        return trimmed(*months / 12) + QStringLiteral(" yr");
    return trimmed(*months) + QStringLiteral(" mo");
}

} // namespace vexo
