#include "ui/finances/finance_csv.h"

#include "core/iso_time.h"

#include <QSaveFile>

namespace vexo {

namespace {
// A spreadsheet runs a cell that begins with one of these as a formula; a leading "'" makes it
// text, and the program shows the cell without it.
bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QString quoted(QString text)
{
    if (startsLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The kind as it is ("Income"), quoted like the other texts only when a stored kind is not a
// plain word.
QString kindCell(const QString &kind)
{
    for (QChar c : kind)
        if (!c.isLetterOrNumber() && c != QLatin1Char(' '))
            return quoted(kind);
    return kind;
}
} // namespace

QString pathFileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

const QString kFinCsvHeader = QStringLiteral("date,kind,category,title,amount,notes,invoice\n");

QString finCsvLine(const FinEntry &e)
{
    return localIso(e.date).left(10) + QLatin1Char(',') + kindCell(e.kind) + QLatin1Char(',') + quoted(e.category) +
           QLatin1Char(',') + quoted(e.title) + QLatin1Char(',') + QString::number(e.amount, 'f', 2) +
           QLatin1Char(',') + quoted(e.notes) + QLatin1Char(',') +
           quoted(e.invoicePath.isEmpty() ? QString() : pathFileName(e.invoicePath)) + QLatin1Char('\n');
}

QString finCsvText(const QList<FinEntry> &entries)
{
    QString out = kFinCsvHeader;
    for (const FinEntry &e : entries)
        out += finCsvLine(e);
    return out;
}

QString finCsvFileName(const QString &profileName, const QDate &month, bool all)
{
    const QString name = profileName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("vexo-finances-") + name + QLatin1Char('-') +
           (all ? QStringLiteral("all") : month.toString(QStringLiteral("yyyy-MM"))) + QStringLiteral(".csv");
}

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace vexo
