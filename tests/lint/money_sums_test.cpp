// Money is added in whole cents, and the sums of finance entries have one home: the reader in
// core/ops/fin_sums.cpp. A sum of a money column in SQL anywhere else, or one that adds the
// stored amounts as they are (in doubles), or a C++ sum of amounts that does not go through
// toCents, is a second money figure that will disagree with the first.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kReader = QStringLiteral("core/ops/fin_sums.cpp");
const QString kMoneyColumns = QStringLiteral("amount|price|boughtFor|soldFor|original|remaining|monthlyPayment|"
                                             "liquid|houseEquity");

struct Hit {
    QString where;
    QString text;
};

// Every match of `re` in the sources, as "file:line" and the matched text.
QList<Hit> matches(const QRegularExpression &re)
{
    QList<Hit> out;
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = re.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            out.append({QStringLiteral("%1:%2")
                            .arg(src.relativeFilePath(path))
                            .arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1),
                        hit.captured(0)});
        }
    }
    return out;
}

QString listed(const QList<Hit> &hits)
{
    QStringList lines;
    for (const Hit &h : hits)
        lines << h.where + QStringLiteral(": ") + h.text.simplified();
    return lines.join(QLatin1Char('\n'));
}

TEST(MoneySums, SqlSumsOfMoneyOnlyInTheReaderAndInCents)
{
    // SUM( or TOTAL( and a money column later in the same statement (which may be written over
    // several string literals), up to the end of that line.
    static const QRegularExpression sum(
        QStringLiteral(R"re(\b(?:SUM|TOTAL)\s*\([^;]*?\b(?:%1)\b[^\n]*)re").arg(kMoneyColumns),
        QRegularExpression::CaseInsensitiveOption);
    QList<Hit> elsewhere, inDoubles;
    int inReader = 0;
    for (const Hit &h : matches(sum)) {
        if (!h.where.startsWith(kReader + QLatin1Char(':'))) {
            elsewhere << h;
            continue;
        }
        ++inReader;
        if (!h.text.contains(QStringLiteral("round(amount * 100)")))
            inDoubles << h;
    }
    EXPECT_TRUE(elsewhere.isEmpty()) << "a money sum outside the one reader (ask " << kReader.toStdString()
                                     << " for it):\n"
                                     << listed(elsewhere).toStdString();
    EXPECT_TRUE(inDoubles.isEmpty()) << "a sum of amounts in doubles (add round(amount * 100), whole cents):\n"
                                     << listed(inDoubles).toStdString();
    EXPECT_GE(inReader, 1) << "the reader's sum was not found in " << kReader.toStdString();
}

TEST(MoneySums, CodeAddsAmountsInCents)
{
    // "x += … e.amount …;" without toCents in the statement; text built around an amount (a
    // statement with a string literal) adds no amounts.
    static const QRegularExpression add(
        QStringLiteral(R"re((?:\+=|-=)[^;{}]*\b\w+(?:\.|->)(?:%1)\b[^;{}]*;)re").arg(kMoneyColumns));
    QList<Hit> hits;
    for (const Hit &h : matches(add))
        if (!h.text.contains(QStringLiteral("toCents(")) && !h.text.contains(QLatin1Char('"')))
            hits << h;
    EXPECT_TRUE(hits.isEmpty()) << "amounts added in doubles (add toCents of each, then fromCents once):\n"
                                << listed(hits).toStdString();
}

} // namespace
