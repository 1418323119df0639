/*
 * Computes the value of a spreadsheet formula by recursive descent and turns it into the text to
 * show. display builds an XlsFormula, whose evaluate normalises the text and runs a FormulaParser
 * over it; a cell reference goes back through cellNum, which may call evaluate again with a new
 * parser for that cell's formula. These parsers share the counters for depth, cell reads and
 * characters, so a chain of formulas has one budget. Two failures travel separately: no value
 * means there is no readable formula or number, NaN that a computation went wrong. Either one
 * reaching display becomes #ERR.
 */
#include "office/xls_formula.h"

#include "office/xlsx_value.h"

#include <QList>
#include <cmath>
#include <limits>

namespace vexo {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// White space as the formula grammar's "\s" knows it (tabs included, unlike the blanks that are
// skipped between tokens).
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x9 && u <= 0xD) || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
           u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}
bool isLetter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

struct Ref {
    qsizetype end = 0;
    std::optional<int> row; // none when the reference names no cell (row 0, or too large)
    std::optional<int> column;
    bool valid() const { return row && column; }
};

} // namespace

// Parsing methods start at pos and move it past what they consume; the match methods only look
// ahead and return an end. The text is held by reference, so it must outlive the parser.
class FormulaParser {
public:
    FormulaParser(const QString &text, XlsFormula &owner) : m_text(text), m_owner(owner) {}

    qsizetype pos = 0;

    void skipWs()
    {
        while (pos < m_text.size() && m_text[pos] == u' ')
            ++pos;
    }
    bool atEnd() const { return pos >= m_text.size(); }

    std::optional<double> parseExpr()
    {
        // Folding into the left operand makes equal operators group from the left: 7-2-1 is 5-1,
        // or 4. Products are finished inside term, so they bind tighter.
        std::optional<double> a = term();
        for (;;) {
            skipWs();
            if (atEnd() || (m_text[pos] != u'+' && m_text[pos] != u'-'))
                return a;
            const QChar op = m_text[pos++];
            const std::optional<double> b = term();
            if (!a || !b)
                return std::nullopt;
            a = op == u'+' ? *a + *b : *a - *b;
        }
    }

    std::optional<double> term()
    {
        std::optional<double> a = factor();
        for (;;) {
            skipWs();
            if (atEnd() || (m_text[pos] != u'*' && m_text[pos] != u'/'))
                return a;
            const QChar op = m_text[pos++];
            const std::optional<double> b = factor();
            if (!a || !b)
                return std::nullopt;
            if (op == u'*')
                a = *a * *b;
            else
                a = *b == 0 ? nan : *a / *b;
        }
    }

    std::optional<double> factor()
    {
        if (m_owner.exhausted()) {
            pos = m_text.size(); // a bound was hit: the rest is not read, every loop ends
            return nan;
        }
        skipWs();
        if (atEnd())
            return std::nullopt;
        // The minus takes a single factor, so -2*3 is (-2)*3; repeated signs nest, and each one
        // counts towards the depth limit.
        if (m_text[pos] == u'-') {
            ++pos;
            if (!m_owner.enter())
                return nan;
            const std::optional<double> v = factor();
            m_owner.leave();
            return v ? std::optional<double>(-*v) : std::nullopt;
        }
        if (m_text[pos] == u'(') {
            ++pos;
            if (!m_owner.enter())
                return nan;
            const std::optional<double> v = parseExpr();
            m_owner.leave();
            skipWs();
            if (!atEnd() && m_text[pos] == u')')
                ++pos;
            return v;
        }
        // References are tried before calls: a reference needs digits right after its letters, so
        // SUM( falls through to matchCall.
        if (const auto ref = matchRef(pos)) {
            pos = ref->end;
            // A reference that is well formed but names no cell, such as A0, reads as 0, as does a
            // cell without a number.
            if (!ref->valid())
                return 0.0;
            return m_owner.cellNum(*ref->row, *ref->column).value_or(0.0);
        }
        if (const auto open = matchCall(pos)) {
            const QString name = m_text.mid(pos, lettersEnd(pos) - pos);
            pos = *open;
            if (!m_owner.enter())
                return nan;
            const std::optional<QList<double>> values = args();
            m_owner.leave();
            if (!values)
                return std::nullopt;
            return apply(name, *values); // none for a function the language does not know
        }
        return number();
    }

    // Values of a call's arguments, the position just after its "(".
    std::optional<QList<double>> args()
    {
        QList<double> values;
        for (;;) {
            skipWs();
            // Unlike a plain parenthesis, an argument list has to be closed: (1 gives 1, but SUM(1
            // gives no value.
            if (atEnd())
                return std::nullopt;
            if (m_text[pos] == u')') {
                ++pos;
                return values;
            }
            // Ranges go first, because parseExpr would take A1 out of A1:B2 and stop at the colon.
            if (const auto range = matchRange(pos)) {
                pos = range->end;
                if (!visitRange(*range, values))
                    return std::nullopt;
            } else {
                const std::optional<double> v = parseExpr();
                if (!v)
                    return std::nullopt;
                values.append(*v);
            }
            skipWs();
            // The separator is optional, so SUM(1 2) is 3; one just before the closing parenthesis
            // is accepted as well.
            if (!atEnd() && (m_text[pos] == u',' || m_text[pos] == u';'))
                ++pos;
        }
    }

private:
    struct Range {
        qsizetype end;
        Ref from;
        Ref to;
    };

    qsizetype lettersEnd(qsizetype at) const
    {
        while (at < m_text.size() && isLetter(m_text[at]))
            ++at;
        return at;
    }

    std::optional<Ref> matchRef(qsizetype at) const
    {
        const qsizetype lettersStop = lettersEnd(at);
        if (lettersStop == at)
            return std::nullopt;
        qsizetype digitsStop = lettersStop;
        while (digitsStop < m_text.size() && isDigit(m_text[digitsStop]))
            ++digitsStop;
        if (digitsStop == lettersStop)
            return std::nullopt;
        Ref ref;
        ref.end = digitsStop;
        bool ok = false;
        // Row text is 1-based: A12 gives row 11. Digits too many for a qint64 leave ok false, and
        // the reference is still consumed, with no row.
        const qint64 rowNumber = QStringView(m_text).sliced(lettersStop, digitsStop - lettersStop).toLongLong(&ok);
        if (ok && rowNumber >= 1 && rowNumber <= std::numeric_limits<int>::max())
            ref.row = int(rowNumber - 1);
        ref.column = XlsFormula::colIndex(QStringView(m_text).sliced(at, lettersStop - at));
        return ref;
    }

    // The position after the "(" of a call starting here.
    std::optional<qsizetype> matchCall(qsizetype at) const
    {
        qsizetype p = lettersEnd(at);
        if (p == at)
            return std::nullopt;
        while (p < m_text.size() && isSpace(m_text[p]))
            ++p;
        if (p < m_text.size() && m_text[p] == u'(')
            return p + 1;
        return std::nullopt;
    }

    std::optional<Range> matchRange(qsizetype at) const
    {
        const auto from = matchRef(at);
        if (!from)
            return std::nullopt;
        qsizetype p = from->end;
        while (p < m_text.size() && isSpace(m_text[p]))
            ++p;
        if (p >= m_text.size() || m_text[p] != u':')
            return std::nullopt;
        ++p;
        while (p < m_text.size() && isSpace(m_text[p]))
            ++p;
        const auto to = matchRef(p);
        if (!to)
            return std::nullopt;
        return Range{to->end, *from, *to};
    }

    // False when a cell of the range is NaN (a cycle, a division by zero) or a bound was hit.
    bool visitRange(const Range &range, QList<double> &values)
    {
        if (!range.from.valid() || !range.to.valid())
            return true; // a range reaching outside every sheet holds no cells
        const int r0 = std::min(*range.from.row, *range.to.row), r1 = std::max(*range.from.row, *range.to.row);
        const int c0 = std::min(*range.from.column, *range.to.column);
        const int c1 = std::max(*range.from.column, *range.to.column);
        const auto visit = [&](int r, int c) {
            const std::optional<double> v = m_owner.cellNum(r, c);
            if (m_owner.exhausted() || (v && std::isnan(*v)))
                return false;
            // Cells without a number add nothing, so they count neither in COUNT nor in the
            // divisor of AVERAGE.
            if (v)
                values.append(*v);
            return true;
        };
        // With the callback, a wide range costs just the cells it lists; without it, each
        // coordinate is read, empty or not, and uses up the read limit.
        if (m_owner.m_usedCells) {
            for (const auto &[r, c] : m_owner.m_usedCells(r0, c0, r1, c1))
                if (!visit(r, c))
                    return false;
            return true;
        }
        // The counters are qint64 because r1 may be the largest int, where an int counter would
        // overflow before the loop could end.
        for (qint64 r = r0; r <= r1; ++r) {
            for (qint64 c = c0; c <= c1; ++c)
                if (!visit(int(r), int(c)))
                    return false;
        }
        return true;
    }

    std::optional<double> number()
    {
        qsizetype p = pos;
        while (p < m_text.size() && isDigit(m_text[p]))
            ++p;
        if (p == pos)
            return std::nullopt;
        // A point belongs to the number only when a digit follows: 1.5 is read whole, while 1.
        // stops before the point, and evaluate then rejects the rest.
        if (p + 1 < m_text.size() && m_text[p] == u'.' && isDigit(m_text[p + 1])) {
            ++p;
            while (p < m_text.size() && isDigit(m_text[p]))
                ++p;
        }
        const double v = QStringView(m_text).sliced(pos, p - pos).toDouble();
        pos = p;
        return v;
    }

    static std::optional<double> apply(const QString &name, const QList<double> &values)
    {
        // Names compare in upper case, since evaluate has converted the text. An empty list gives
        // 0 for each known function, which spares AVERAGE a division by zero.
        double sum = 0;
        for (double v : values)
            sum += v;
        if (name == QLatin1String("SUM"))
            return sum;
        if (name == QLatin1String("AVG") || name == QLatin1String("AVERAGE") || name == QLatin1String("MEAN"))
            return values.isEmpty() ? 0 : sum / double(values.size());
        if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
            if (values.isEmpty())
                return 0;
            const bool min = name == QLatin1String("MIN");
            double acc = values.first();
            for (qsizetype i = 1; i < values.size(); ++i) {
                const double right = values[i];
                acc = (min ? acc < right : acc > right) ? acc : right;
            }
            return acc;
        }
        if (name == QLatin1String("COUNT"))
            return double(values.size());
        return std::nullopt;
    }

    const QString &m_text;
    XlsFormula &m_owner;
};

XlsFormula::XlsFormula(CellText valueAt, Memo *memo, UsedCells usedCells)
    : m_valueAt(std::move(valueAt)), m_memo(memo), m_usedCells(std::move(usedCells))
{
}

// Call leave only after this returned true, since a refusal does not raise the depth. Nested cells
// and parentheses draw on the same limit, and a refusal sets m_exhausted, which makes the next
// factor call skip to the end of its text.
bool XlsFormula::enter()
{
    if (m_depth >= maxDepth) {
        m_exhausted = true;
        return false;
    }
    ++m_depth;
    return true;
}

bool XlsFormula::countRead()
{
    if (m_exhausted || ++m_reads > maxCellReads) {
        m_exhausted = true;
        return false;
    }
    return true;
}

std::optional<double> XlsFormula::evaluate(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('=')))
        t.remove(0, 1);
    t = t.toUpper();
    // The total includes the formulas of referenced cells, since each passes through here.
    m_chars += t.size();
    if (m_chars > maxFormulaChars) {
        m_exhausted = true;
        return nan;
    }
    FormulaParser parser(t, *this);
    const std::optional<double> v = parser.parseExpr();
    parser.skipWs();
    if (!parser.atEnd())
        return std::nullopt;
    return v;
}

std::optional<double> XlsFormula::cellNum(int row, int column)
{
    if (!countRead())
        return nan;
    const quint64 key = cellKey(row, column);
    // A cell met again while its own formula is still running is a cycle: with A1 as =B1 and B1 as
    // =A1, the repeated read stops here instead of recursing without end.
    if (m_underEvaluation.contains(key)) {
        ++m_cycles;
        return nan;
    }
    if (m_memo) {
        const auto it = m_memo->constFind(key);
        if (it != m_memo->constEnd())
            return *it;
    }
    const QString text = m_valueAt(row, column).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.startsWith(QLatin1Char('='))) {
        if (const auto percent = parsePercentText(text))
            return *percent / 100; // 42% is 0.42, as a percent cell shows it
        return parseDecimalText(text);
    }
    if (!enter())
        return nan;
    // The counter is compared afterwards: a rise means a cycle was met somewhere below this cell.
    // An exhausted run is not stored either, as its value may be cut short.
    const qint64 cyclesBefore = m_cycles;
    m_underEvaluation.insert(key);
    const std::optional<double> v = evaluate(text);
    m_underEvaluation.remove(key);
    leave();
    // A result that met a cycle depends on where the evaluation started: never shared.
    if (m_memo && m_cycles == cyclesBefore && !m_exhausted)
        m_memo->insert(key, v);
    return v;
}

std::optional<int> XlsFormula::colIndex(QStringView letters) { return vexo::colIndex(letters); }

QString XlsFormula::formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#ERR");
    if (value == std::trunc(value)) {
        if (std::abs(value) >= 1e21)
            return shortestDecimal(value);
        return value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 0);
    }
    // Two decimals, an exact half rounding away from zero: the exact expansion decides, since a
    // double that is no half differs from one by far more than 1e-40.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.40f", std::abs(value));
    std::string s(buf);
    const size_t dot = s.find('.');
    // kept holds the integer digits and two decimals without the point: 0.125 gives 012 with a
    // rest starting at 5, so it rounds to 013 and shows 0.13.
    std::string kept = s.substr(0, dot) + s.substr(dot + 1, 2);
    const std::string rest = s.substr(dot + 3);
    if (rest[0] >= '5') {
        int i = int(kept.size()) - 1;
        // Nines carry leftwards: 9.999 has 999 in kept, which turns to 000 and gains a leading 1,
        // giving 10.00 and finally 10.
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    std::string out = kept.substr(0, kept.size() - 2) + "." + kept.substr(kept.size() - 2);
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    // A small negative such as -0.001 has rounded to 0 and gets no sign.
    if (value < 0 && out != "0")
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out);
}

QString XlsFormula::display(const QString &text, const CellText &valueAt, Memo *memo, const UsedCells &usedCells)
{
    // The new evaluator has no cell marked as under evaluation, so a formula that refers to its
    // own cell is caught one level down, on the second read.
    XlsFormula f(valueAt, memo, usedCells);
    const std::optional<double> v = f.evaluate(text);
    if (!v || f.exhausted())
        return QStringLiteral("#ERR");
    return formatNumber(*v);
}

} // namespace vexo
