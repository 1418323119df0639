/*
 * Keeps the chosen currency, the hiding switch and a change counter for the whole process, and
 * formats amounts with them. load() fills the state from the settings at start-up; until then the
 * first table row applies. set() and setHidden() update memory and the store, and advance the
 * counter for the watching views. fmt() passes the active row to fmtWith(), which builds the text.
 */
#include "core/money.h"

#include "core/app_db.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"

#include <cmath>

namespace vexo {

namespace {

struct MoneyState {
    std::optional<Currency> active; // the first row until load or set
    ObservableInt changed;
    ObservableValue hidden{false};
};

MoneyState &state()
{
    static MoneyState s;
    return s;
}

} // namespace

QString Currency::toString() const { return code + QStringLiteral(" (") + symbol + QLatin1Char(')'); }

const Currency &Money::byCode(const QString &code)
{
    for (const Currency &c : currencies())
        if (c.code == code)
            return c;
    return currencies().first();
}

const Currency &Money::byCode(const std::optional<QString> &code)
{
    return code ? byCode(*code) : currencies().first();
}

// Once a currency is set this refers to the shared state, not to the table, so copy it to keep it
// across set() or _reset().
const Currency &Money::active()
{
    const auto &a = state().active;
    return a ? *a : currencies().first();
}
ObservableInt &Money::changed() { return state().changed; }
ObservableValue &Money::hidden() { return state().hidden; }
bool Money::isHidden() { return state().hidden.value().toBool(); }

QCoro::Task<> Money::load()
{
    const settings::Stored read = co_await settings::getAll(loadKeys());
    load(read);
}

// Must name every key that load(read) looks up.
QStringList Money::loadKeys() { return {fin::kCurrency.name(), fin::kMoneyHidden.name()}; }

void Money::load(const settings::Stored &read)
{
    const std::optional<QString> stored = read.text(fin::kCurrency.name());
    const std::optional<QString> code = stored ? std::optional<QString>(fin::kCurrency.decode(stored)) : std::nullopt;
    state().active = byCode(code);
    state().hidden.set(read.get(fin::kMoneyHidden));
    // Advances last, when both values are in place.
    state().changed.advance();
}

// Takes the currency by value so that the coroutine owns it while it waits for the store.
QCoro::Task<> Money::set(Currency currency)
{
    state().active = currency;
    co_await settings::set(fin::kCurrency, currency.code);
    state().changed.advance();
}

QCoro::Task<> Money::setHidden(bool hide)
{
    state().hidden.set(hide);
    // Advances before the write, unlike set(), so views needn't wait for the store to hide
    // amounts.
    state().changed.advance();
    co_await settings::set(fin::kMoneyHidden, hide);
}

QCoro::Task<> Money::toggleHidden() { co_await setHidden(!isHidden()); }

QString Money::fmt(double amount, std::optional<int> decimals) { return fmtWith(active(), amount, decimals); }

QString Money::fmtWith(const Currency &c, double amount, std::optional<int> decimals)
{
    const int d = std::max(0, decimals.value_or(c.decimals));
    // Formats without the sign, so that the grouping below counts digits only.
    const QString fixed = QString::number(std::fabs(amount), 'f', d);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? fixed : fixed.left(point);
    QString out;
    out.reserve(fixed.size() + whole.size() / 3 + c.symbol.size() + 2);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const qsizetype remaining = whole.size() - i;
        // A separator goes in where a multiple of three digits remains: "1234567" gets one before
        // the 2 and one before the 5.
        if (i > 0 && remaining % 3 == 0)
            out += c.group;
        out += whole.at(i);
    }
    if (point >= 0)
        out += c.decimal + fixed.mid(point + 1);
    out = c.symbolAfter ? out + QLatin1Char(' ') + c.symbol : c.symbol + out;
    // The sign goes before a leading symbol too: -1234.5 in EUR is "−€1,234.50".
    if (amount < 0)
        out.prepend(QChar(0x2212));
    return out;
}

QString Money::label(const QString &text) { return text + QStringLiteral(" (") + active().symbol + QLatin1Char(')'); }

void Money::_reset()
{
    state().active.reset();
    state().hidden.set(false);
    state().changed.set(0);
}

} // namespace vexo
