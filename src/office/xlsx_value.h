// A typed spreadsheet cell value, and the spreadsheet editor's conversions between cell values
// and the texts the user sees and types.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace vexo {

class XlsxValue {
public:
    enum class Kind : quint8 { None, Bool, Text, Decimal, Integer, Formula, Date, Time, DateTime, Duration };

    XlsxValue() = default;
    static XlsxValue boolean(bool b);
    static XlsxValue text(const QString &s);
    static XlsxValue decimal(double d);
    static XlsxValue integer(qint64 i);
    // The formula without its "=".
    static XlsxValue formula(const QString &f);
    // `iso`: "yyyy-MM-dd", "HH:mm:ss" or "yyyy-MM-ddTHH:mm:ss" (with ".zzz" when the moment
    // holds milliseconds).
    static XlsxValue dateTime(Kind kind, const QString &iso);
    // Elapsed time of `days` days (as a cell under a format like [h]:mm holds it), written
    // "[-]H:mm:ss" with ".zzz" when it holds milliseconds; the hours count on past 24.
    static XlsxValue duration(double days);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }
    bool toBool() const { return m_kind == Kind::Bool && m_num.b; }
    double toDecimal() const { return m_kind == Kind::Decimal ? m_num.d : 0; }
    qint64 toInteger() const { return m_kind == Kind::Integer ? m_num.i : 0; }
    // The text of a text value, the formula of a formula, the ISO form of a date or time, the
    // H:mm:ss form of a duration.
    const QString &string() const { return m_text; }

    bool operator==(const XlsxValue &o) const;

private:
    Kind m_kind = Kind::None;
    union {
        bool b;
        double d;
        qint64 i;
    } m_num{};
    QString m_text;
};

// The text of a cell value: "" for none, "true"/"false", the text, numbers in their shortest
// form, "=" and the formula, the ISO form of a date or time, a duration as H:mm:ss.
QString cellText(const XlsxValue &value);
// The days of a duration's text ("[-]H:mm:ss" with optional ".zzz"); none for another text.
std::optional<double> durationDays(QStringView text);

// The value an entered text stores: none for "", a formula for "=…", a number when the text (every
// "," read as ".") is one, an integer when it has no fractional part, else the text unchanged.
XlsxValue cellFor(const QString &text);

// Column letters of a 0-based index: 0 "A", 25 "Z", 26 "AA", 52 "BA".
QString colName(int index);
// The 0-based index of column letters (A 0, Z 25, AA 26); none for letters beyond the sheet's
// reach or no letters.
std::optional<int> colIndex(QStringView letters);

// A number written as optional sign, digits, optional fraction, optional exponent, white space
// around it allowed, every "," read as "."; none for anything else.
std::optional<double> parseDecimalText(QStringView text);
// A percentage as typed, "42%" or "42 %", as the number it stands for (42); with `bare`, a number
// without the sign too. Nothing for any other text.
std::optional<double> parsePercentText(QStringView text, bool bare = false);
// A number as a percent cell shows it: 0.42 as "42%".
QString percentText(double value);

// The shortest decimal form that reads back as `d`, in exponent form below 1e-6 and from 1e21 in
// size (1e-7, 1e+21), with no ".0" for whole numbers.
QString shortestDecimal(double d);

} // namespace vexo
