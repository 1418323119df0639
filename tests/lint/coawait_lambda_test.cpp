// g++ 12 destroys a capturing lambda written inside a co_await operand twice (heap corruption at
// run time, no diagnostic). The tree must store the awaitable in a local first.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Lint, NoLambdaInsideCoAwait)
{
    static const QRegularExpression unsafe(
        QStringLiteral(R"(co_await[^;{}]*\[[^\]\[]*\]\s*(\([^)]*\))?\s*(mutable\s*)?(->[^{;]*)?\{)"));
    QStringList hits;
    QDirIterator it(QStringLiteral(VEXO_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = unsafe.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            hits << path + QLatin1Char(':') +
                        QString::number(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1);
        }
    }
    EXPECT_TRUE(hits.isEmpty()) << "lambda inside co_await: " << hits.join(QStringLiteral(", ")).toStdString();
}
