// The currency table on its own, without the store: the amount reader (and the decoders the fuzz
// targets build) need the signs but nothing else of Money.
#include "core/money.h"

namespace vexo {

namespace {

// Builds one row from UTF-16 literals, so signs such as "₴" or "zł" don't depend on an 8-bit
// source or locale encoding.
Currency cur(const char16_t *code, const char16_t *symbol, const char16_t *name, bool after, int decimals,
             const char16_t *group, const char16_t *decimal)
{
    // The braces fill Currency by position, so this order must follow the order of its fields. The
    // two separators are both strings and would swap without a compile error: EUR would then show
    // 1234.5 as "€1.234,50".
    return Currency{QString::fromUtf16(code),  QString::fromUtf16(symbol), QString::fromUtf16(name), after, decimals,
                    QString::fromUtf16(group), QString::fromUtf16(decimal)};
}

} // namespace

// The order of the rows carries meaning: Money falls back to the first row when nothing is stored
// or a code is unknown, so moving EUR changes the default. Rows are told apart by code alone,
// since signs repeat: "$" stands for USD, CAD, MXN and others, and "kr" for four rows.
const QList<Currency> &Money::currencies()
{
    // Built on the first call, which C++ makes thread-safe, so it is ready even for callers that
    // run during static initialisation. Rows with 0 decimals still need a decimal separator,
    // because Money::fmtWith can be asked for more digits: 1234.5 in JPY is "¥1,235" or "¥1,234"
    // by rounding at 0 digits, but "¥1,234.50" at 2. U+00A0 as the group keeps "1 234,50" from
    // breaking across two lines.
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
    // The list is const and lives until the process ends, so references to its rows, such as those
    // Money::byCode returns, stay valid.
    return table;
}

} // namespace vexo
