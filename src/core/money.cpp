#include "core/money.h"

#include "core/app_db.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"

#include <cmath>

namespace vexo {

namespace {

Currency cur(const char16_t *code, const char16_t *symbol, const char16_t *name, bool after, int decimals,
             const char16_t *group, const char16_t *decimal)
{
    return Currency{QString::fromUtf16(code),  QString::fromUtf16(symbol), QString::fromUtf16(name), after, decimals,
                    QString::fromUtf16(group), QString::fromUtf16(decimal)};
}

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

const QList<Currency> &Money::currencies()
{
    static const QList<Currency> table = {
        cur(u"EUR", u"€", u"Euro", false, 2, u",", u"."),
        cur(u"USD", u"$", u"US dollar", false, 2, u",", u"."),
        cur(u"GBP", u"£", u"British pound", false, 2, u",", u"."),
        cur(u"CHF", u"CHF", u"Swiss franc", true, 2, u"'", u"."),
        cur(u"SEK", u"kr", u"Swedish krona", true, 2, u"\u00A0", u","),
        cur(u"NOK", u"kr", u"Norwegian krone", true, 2, u"\u00A0", u","),
        cur(u"DKK", u"kr", u"Danish krone", true, 2, u".", u","),
        cur(u"ISK", u"kr", u"Icelandic króna", true, 0, u".", u","),
        cur(u"PLN", u"zł", u"Polish złoty", true, 2, u"\u00A0", u","),
        cur(u"CZK", u"Kč", u"Czech koruna", true, 2, u"\u00A0", u","),
        cur(u"HUF", u"Ft", u"Hungarian forint", true, 0, u"\u00A0", u","),
        cur(u"RON", u"lei", u"Romanian leu", true, 2, u".", u","),
        cur(u"BGN", u"лв", u"Bulgarian lev", true, 2, u"\u00A0", u","),
        cur(u"UAH", u"₴", u"Ukrainian hryvnia", true, 2, u"\u00A0", u","),
        cur(u"TRY", u"₺", u"Turkish lira", false, 2, u".", u","),
        cur(u"RUB", u"₽", u"Russian rouble", true, 2, u"\u00A0", u","),
        cur(u"CAD", u"$", u"Canadian dollar", false, 2, u",", u"."),
        cur(u"AUD", u"$", u"Australian dollar", false, 2, u",", u"."),
        cur(u"NZD", u"$", u"New Zealand dollar", false, 2, u",", u"."),
        cur(u"JPY", u"¥", u"Japanese yen", false, 0, u",", u"."),
        cur(u"CNY", u"¥", u"Chinese yuan", false, 2, u",", u"."),
        cur(u"KRW", u"₩", u"South Korean won", false, 0, u",", u"."),
        cur(u"INR", u"₹", u"Indian rupee", false, 2, u",", u"."),
        cur(u"SGD", u"$", u"Singapore dollar", false, 2, u",", u"."),
        cur(u"HKD", u"$", u"Hong Kong dollar", false, 2, u",", u"."),
        cur(u"TWD", u"NT$", u"New Taiwan dollar", false, 0, u",", u"."),
        cur(u"THB", u"฿", u"Thai baht", false, 2, u",", u"."),
        cur(u"MYR", u"RM", u"Malaysian ringgit", false, 2, u",", u"."),
        cur(u"IDR", u"Rp", u"Indonesian rupiah", false, 0, u".", u","),
        cur(u"PHP", u"₱", u"Philippine peso", false, 2, u",", u"."),
        cur(u"VND", u"₫", u"Vietnamese dong", true, 0, u".", u","),
        cur(u"BRL", u"R$", u"Brazilian real", false, 2, u".", u","),
        cur(u"MXN", u"$", u"Mexican peso", false, 2, u",", u"."),
        cur(u"ARS", u"$", u"Argentine peso", false, 2, u".", u","),
        cur(u"CLP", u"$", u"Chilean peso", false, 0, u".", u","),
        cur(u"COP", u"$", u"Colombian peso", false, 0, u".", u","),
        cur(u"PEN", u"S/", u"Peruvian sol", false, 2, u",", u"."),
        cur(u"ZAR", u"R", u"South African rand", false, 2, u"\u00A0", u","),
        cur(u"NGN", u"₦", u"Nigerian naira", false, 2, u",", u"."),
        cur(u"KES", u"KSh", u"Kenyan shilling", false, 2, u",", u"."),
        cur(u"EGP", u"E£", u"Egyptian pound", false, 2, u",", u"."),
        cur(u"AED", u"AED", u"UAE dirham", true, 2, u",", u"."),
        cur(u"SAR", u"SAR", u"Saudi riyal", true, 2, u",", u"."),
        cur(u"ILS", u"₪", u"Israeli shekel", false, 2, u",", u"."),
        cur(u"PKR", u"₨", u"Pakistani rupee", false, 0, u",", u"."),
        cur(u"BDT", u"৳", u"Bangladeshi taka", false, 2, u",", u"."),
    };
    return table;
}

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
    const std::optional<QString> code = co_await settings::find(fin::kCurrency);
    const bool hide = co_await settings::get(fin::kMoneyHidden);
    state().active = byCode(code);
    state().hidden.set(hide);
    state().changed.advance();
}

QCoro::Task<> Money::set(Currency currency)
{
    state().active = currency;
    co_await settings::set(fin::kCurrency, currency.code);
    state().changed.advance();
}

QCoro::Task<> Money::setHidden(bool hide)
{
    state().hidden.set(hide);
    state().changed.advance();
    co_await settings::set(fin::kMoneyHidden, hide);
}

QCoro::Task<> Money::toggleHidden() { co_await setHidden(!isHidden()); }

QString Money::fmt(double amount, std::optional<int> decimals) { return fmtWith(active(), amount, decimals); }

QString Money::fmtWith(const Currency &c, double amount, std::optional<int> decimals)
{
    const int d = std::max(0, decimals.value_or(c.decimals));
    const QString fixed = QString::number(std::fabs(amount), 'f', d);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? fixed : fixed.left(point);
    QString out;
    out.reserve(fixed.size() + whole.size() / 3 + c.symbol.size() + 2);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const qsizetype remaining = whole.size() - i;
        if (i > 0 && remaining % 3 == 0)
            out += c.group;
        out += whole.at(i);
    }
    if (point >= 0)
        out += c.decimal + fixed.mid(point + 1);
    out = c.symbolAfter ? out + QLatin1Char(' ') + c.symbol : c.symbol + out;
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
