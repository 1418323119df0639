/*
 * Builds typed cell values and converts them to and from the texts a user sees and types. A value
 * is a kind tag plus either a number in a union or a string, and the tag decides which one may be
 * read. Typed text goes through cellFor, which tries empty, formula and number in that order
 * before it settles for text; cellText leads the other way. Durations, percentages and column
 * letters have their own pairs of conversions.
 */
#include "office/xlsx_value.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace vexo {

XlsxValue XlsxValue::boolean(bool b)
{
    XlsxValue v;
    v.m_kind = Kind::Bool;
    v.m_num.b = b;
    return v;
}

XlsxValue XlsxValue::text(const QString &s)
{
    XlsxValue v;
    v.m_kind = Kind::Text;
    v.m_text = s;
    return v;
}

XlsxValue XlsxValue::decimal(double d)
{
    XlsxValue v;
    v.m_kind = Kind::Decimal;
    v.m_num.d = d;
    return v;
}

XlsxValue XlsxValue::integer(qint64 i)
{
    XlsxValue v;
    v.m_kind = Kind::Integer;
    v.m_num.i = i;
    return v;
}

XlsxValue XlsxValue::formula(const QString &f)
{
    XlsxValue v;
    v.m_kind = Kind::Formula;
    v.m_text = f;
    return v;
}

XlsxValue XlsxValue::dateTime(Kind kind, const QString &iso)
{
    XlsxValue v;
    v.m_kind = kind;
    v.m_text = iso;
    return v;
}

// Works in whole milliseconds so that the parts carry correctly: 1.5 days is 129,600,000 ms and
// gives "36:00:00", a form durationDays reads back.
XlsxValue XlsxValue::duration(double days)
{
    const qint64 ms = std::llround(std::abs(days) * 86'400'000.0);
    // The sign depends on the rounded amount too, so a negative time under half a millisecond
    // gives "0:00:00".
    QString text = days < 0 && ms > 0 ? QStringLiteral("-") : QString();
    text += QStringLiteral("%1:%2:%3")
                .arg(ms / 3'600'000)
                .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
    if (ms % 1000)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return dateTime(Kind::Duration, text);
}

std::optional<double> durationDays(QStringView text)
{
    // Twelve hour digits at most keep the sum below in range: 999,999,999,999 hours are about
    // 3.6e18 ms, under the qint64 limit of about 9.2e18.
    static const QRegularExpression form(
        QStringLiteral("^(-?)([0-9]{1,12}):([0-5][0-9]):([0-5][0-9])(?:\\.([0-9]{3}))?$"));
    const QRegularExpressionMatch m = form.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // Group 5 is empty when the text has no fraction, and an empty view converts to 0. Otherwise
    // it has exactly three digits, so it counts milliseconds as it stands.
    const qint64 ms = m.capturedView(2).toLongLong() * 3'600'000 + m.capturedView(3).toLongLong() * 60'000 +
                      m.capturedView(4).toLongLong() * 1000 + m.capturedView(5).toLongLong();
    const double days = double(ms) / 86'400'000.0;
    return m.capturedView(1).isEmpty() ? days : -days;
}

// The kinds must match first, so the integer 1 and the decimal 1.0 differ.
bool XlsxValue::operator==(const XlsxValue &o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::None:
        return true;
    case Kind::Bool:
        return m_num.b == o.m_num.b;
    case Kind::Decimal:
        return m_num.d == o.m_num.d;
    case Kind::Integer:
        return m_num.i == o.m_num.i;
    default:
        return m_text == o.m_text;
    }
}

QString shortestDecimal(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (d == 0)
        return QStringLiteral("0");
    // Shortest digits and their exponent, then laid out by magnitude.
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as d: 123.45 becomes
    // "1.2345e+02", split below into the digits "12345" and the exponent 2.
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view sci(buf, res.ptr - buf);
    const size_t e = sci.find('e');
    std::string digits;
    bool negative = false;
    for (char c : sci.substr(0, e)) {
        if (c == '-')
            negative = true;
        else if (c != '.')
            digits += c;
    }
    const int exp = std::stoi(std::string(sci.substr(e + 1)));
    std::string out = negative ? "-" : "";
    if (exp < -6 || exp >= 21) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exp < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exp));
    } else if (exp < 0) {
        // 0.00012 has the digits "12" and the exponent -4, so three zeros go between the point and
        // the digits.
        out += "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else if (size_t(exp) + 1 >= digits.size()) {
        out += digits + std::string(size_t(exp) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(exp) + 1) + "." + digits.substr(size_t(exp) + 1);
    }
    return QString::fromLatin1(out);
}

QString cellText(const XlsxValue &value)
{
    switch (value.kind()) {
    case XlsxValue::Kind::None:
        return QString();
    case XlsxValue::Kind::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case XlsxValue::Kind::Integer:
        return QString::number(value.toInteger());
    case XlsxValue::Kind::Decimal:
        return shortestDecimal(value.toDecimal());
    case XlsxValue::Kind::Formula:
        return QLatin1Char('=') + value.string();
    default:
        return value.string();
    }
}

// Copies the accepted characters into an ASCII string while checking the form, then lets
// from_chars convert it. One separator is taken, so "1,5" is 1.5 while "1.234,5" is refused at the
// second.
std::optional<double> parseDecimalText(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    const auto isDigit = [&](qsizetype k) { return k < n && t[k] >= u'0' && t[k] <= u'9'; };
    std::string ascii;
    ascii.reserve(size_t(n));
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ascii += char(t[i++].unicode());
    qsizetype intDigits = 0;
    while (isDigit(i))
        ascii += char(t[i++].unicode()), ++intDigits;
    qsizetype fracDigits = 0;
    if (i < n && (t[i] == u'.' || t[i] == u',')) {
        ascii += '.';
        ++i;
        while (isDigit(i))
            ascii += char(t[i++].unicode()), ++fracDigits;
    }
    // Accepts ".5" and "5." but not a lone sign or separator. From here on ascii holds at least
    // one character, so front() below is valid.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ascii += char(t[i++].unicode());
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ascii += char(t[i++].unicode());
    }
    if (i != n)
        return std::nullopt;
    // from_chars takes a leading minus but no leading plus.
    if (ascii.front() == '+')
        ascii.erase(0, 1);
    double d = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), d);
    // from_chars leaves d unchanged in this case, so returning d would give 0 even for "1e400".
    if (res.ec == std::errc::result_out_of_range) // beyond a double: infinity or zero, as readers do
        return std::strtod(ascii.c_str(), nullptr);
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return d;
}

std::optional<double> parsePercentText(QStringView text, bool bare)
{
    const QStringView t = text.trimmed();
    if (t.endsWith(u'%'))
        return parseDecimalText(t.chopped(1));
    return bare ? parseDecimalText(t) : std::nullopt;
}

QString percentText(double value)
{
    // Fifteen digits hide the binary remainder of the multiplication (0.07 * 100).
    QString digits = QString::number(value * 100, 'g', 15);
    // The short form is kept only if it leads back to the same value: 0.07 gives "7", but
    // 0.1234567890123456 needs sixteen digits and takes the longer form.
    if (!std::isfinite(value) || parseDecimalText(digits).value_or(0) / 100 != value)
        digits = shortestDecimal(value * 100);
    return digits + QLatin1Char('%');
}

XlsxValue cellFor(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('=')))
        return XlsxValue::formula(text.mid(1));
    if (const auto d = parseDecimalText(text)) {
        // The bound lies just under the qint64 limit, which keeps the cast defined. "1e3" and
        // "5,0" become the integers 1000 and 5, while "1e400" is infinite and stays a decimal.
        if (std::isfinite(*d) && *d == std::trunc(*d) && std::abs(*d) < 9.2e18)
            return XlsxValue::integer(qint64(*d));
        return XlsxValue::decimal(*d);
    }
    return XlsxValue::text(text);
}

QString colName(int index)
{
    QString out;
    if (index < 0)
        return out;
    qint64 i = index;
    do {
        out.prepend(QChar(u'A' + int(i % 26)));
        // Letters have no zero digit, hence the minus one: 26 gives "A", then 26 / 26 - 1 = 0
        // gives another "A", so "AA".
        i = i / 26 - 1;
    } while (i >= 0);
    return out;
}

std::optional<int> colIndex(QStringView letters)
{
    // Six letters reach index 321,272,405 at most, which fits an int; seven could overflow it.
    if (letters.isEmpty() || letters.size() > 6)
        return std::nullopt;
    qint64 n = 0;
    for (QChar c : letters) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            n = n * 26 + (u - u'a' + 1);
        else if (u >= u'A' && u <= u'Z')
            n = n * 26 + (u - u'A' + 1);
        else
            return std::nullopt;
    }
    // Letters count from 1 in the sum, so "BA" is 2 * 26 + 1 = 53 and its index 52.
    return int(n - 1);
}

} // namespace vexo
