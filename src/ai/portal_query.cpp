// PortalQuery's free statements: the filter that refuses anything but one SELECT, and the runner
// that turns its rows into a table for the model.
#include "ai/portal_query.h"

#include "ai/portal_data.h"
#include "ai/portal_reader.h"

#include <QRegularExpression>
#include <cmath>

namespace vexo {

using portal::oneLine;
using portal::onReader;

namespace {

// Whole words in any case, anywhere in the text, quoted strings included. The word boundaries let
// a column such as updatedAt through, while a bare "update" is caught.
const QRegularExpression &banned()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(insert|update|delete|drop|alter|create|replace|attach|detach|vacuum|reindex|trigger|"
                       "pragma|begin|commit|rollback)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &leading()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(select|with)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Keeps reals recognisable beside integers: 3 is written "3.0" and 0.5 stays "0.5". Very large or
// small magnitudes switch to exponent form, so 1e21 doesn't fill the cell with zeros.
QString realText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double a = std::fabs(v);
    // Zero is excluded by hand, since it lies below 1e-6 and would otherwise be written with an
    // exponent.
    if (a != 0 && (a >= 1e21 || a < 1e-6))
        return QString::number(v, 'e', QLocale::FloatingPointShortest);
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

// Lists the readable tables so that the model can choose another one in its next query.
QString deniedSentence(const QString &table)
{
    return QStringLiteral("The table \"") + table +
           QStringLiteral("\" is not open to the assistant. It can read these tables: ") +
           readableTables().join(QStringLiteral(", ")) + QLatin1Char('.');
}

// The limit is spelled out in words here, so this text has to change together with kTimeLimit.
const QString kTimedOut =
    QStringLiteral("The query ran longer than 5 seconds and was stopped. Add a LIMIT or an aggregate.");

} // namespace

void PortalQuery::reset() { StoreReader::instance().close(); }

// The order of the checks decides which sentence comes back: "DELETE FROM x" fails on its first
// word, while a WITH that leads into a DELETE passes that check and is stopped by the banned word.
std::optional<QString> PortalQuery::refuse(const QString &sql)
{
    QString text = sql.trimmed();
    // Closing semicolons go first, along with the spaces between them: "SELECT 1 ; ;" is judged as
    // "SELECT 1", and a lone ";" counts as empty. A semicolon that is still left stands inside the
    // text and is refused.
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    if (text.isEmpty())
        return QStringLiteral("The query was empty.");
    if (text.contains(QLatin1Char(';')))
        return QStringLiteral("Send one statement at a time — no semicolons.");
    if (!leading().match(text).hasMatch())
        return QStringLiteral("Only SELECT (or WITH ... SELECT) can be run here. To change a record use "
                              "create_record or update_record.");
    const QRegularExpressionMatch m = banned().match(text);
    if (m.hasMatch())
        return QStringLiteral("The word \"") + m.captured(1) +
               QStringLiteral("\" is not allowed in a query. This tool reads; it never writes.");
    return std::nullopt;
}

QCoro::Task<QString> PortalQuery::select(QString sql)
{
    if (const auto refusal = refuse(sql))
        co_return *refusal;
    QString statement = sql.trimmed();
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    auto job = onReader([statement](Sql &db, const StoreReader::Guard &guard) -> QString {
        QStringList header;
        QStringList lines;
        qint64 total = 0;
        bool more = false;
        try {
            Stmt st = db.prepare(statement, false);
            while (st.step()) {
                // Checked after a successful step, so exactly 10000 rows still give an exact
                // total; only the 10001st sets the flag.
                if (total == kFetchedRows) {
                    more = true; // stepped one row past the cap: there are more
                    break;
                }
                ++total;
                // Column names are taken with the first row; a result without rows never needs
                // them.
                if (header.isEmpty())
                    for (int i = 0; i < st.columnCount(); ++i)
                        header << st.columnName(i);
                // Rows past the shown 60 are counted but not rendered: 75 rows give 60 lines and
                // "15 more rows not shown (75 total)".
                if (total > kShownRows)
                    continue;
                QStringList cells;
                for (int i = 0; i < st.columnCount(); ++i)
                    cells << _cell(st.column(i));
                lines << cells.join(QStringLiteral(" | "));
            }
        } catch (const SqlError &e) {
            // The guard knows the cause better than the error text does, so it is asked first.
            // Rows collected before the failure are dropped, and the model gets the sentence
            // alone.
            if (guard.timedOut)
                return kTimedOut;
            if (!guard.deniedTable.isEmpty())
                return deniedSentence(guard.deniedTable);
            return QStringLiteral("SQLite rejected that query: ") + e.message() +
                   QStringLiteral("\nCall describe_data to check the table and column names.");
        }
        if (total == 0)
            return QStringLiteral("No rows matched.");
        QString out = header.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        for (const QString &line : lines)
            out += line + QLatin1Char('\n');
        if (more)
            out +=
                QStringLiteral("… more than %1 rows not shown (more than %2 in total). Add a LIMIT or an aggregate.\n")
                    .arg(kFetchedRows - kShownRows)
                    .arg(kFetchedRows);
        else if (total > kShownRows)
            out += QStringLiteral("… %1 more rows not shown (%2 total). Add a LIMIT or an aggregate.\n")
                       .arg(total - kShownRows)
                       .arg(total);
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        return out;
    });
    co_return co_await job;
}

// NULL becomes an empty cell, so the separators still line up with the header.
QString PortalQuery::_cell(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
        text = realText(value.toDouble());
        break;
    case QMetaType::QByteArray:
        // Only the first 60 bytes are converted, which keeps a large blob cheap. The cut below
        // then applies to the hex text: 28 bytes make 59 characters and fit, 29 make 61 and lose
        // the closing quote to "…".
        text = QStringLiteral("x'") + QString::fromLatin1(value.toByteArray().left(kCellLength).toHex()) +
               QLatin1Char('\'');
        break;
    default:
        text = value.toString();
    }
    return ellipsize(oneLine(text).trimmed(), kCellLength);
}

} // namespace vexo
