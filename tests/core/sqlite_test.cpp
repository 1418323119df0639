/*
 * Runs the SQLite wrapper against in-memory databases: values are bound, stored and read back,
 * transactions end with and without a commit, statements overlap, and the SQL functions the
 * wrapper registers are asked about single values. Each test opens its own `Sql` on `:memory:`, so
 * its tables vanish with that object and no test sees another's rows. Rows come in two kinds,
 * copied by `query` or read in place from a stepping `Stmt`, and both must answer alike.
 */
#include "core/sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;

TEST(Sql, BindsAndReadsEveryType)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)"));
    // The values are picked to break under a careless conversion: 1 << 40 does not fit in 32 bits,
    // the text has a non-ASCII letter, and the blob starts with a zero byte, so its length of 2 is
    // given.
    db.exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
            {qint64(1) << 40, 2.5, QStringLiteral("h\u00e9llo"), QByteArray("\0x", 2), QVariant()});
    auto row = db.queryOne(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer(u"i"), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(row->real(u"r"), 2.5);
    EXPECT_EQ(row->text(u"s"), QStringLiteral("h\u00e9llo"));
    EXPECT_EQ(row->value(u"b").toByteArray(), QByteArray("\0x", 2));
    EXPECT_FALSE(row->optText(u"n").has_value());
    EXPECT_EQ(row->text(u"n", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_THROW(row->requireText(u"n"), RowError);
    // A column the row does not have gives the fallback, just as a NULL does, and throws nothing.
    EXPECT_EQ(row->integer(u"missing", 7), 7);
}

TEST(Sql, TransactionRollsBackUnlessCommitted)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(QStringLiteral("CREATE TABLE t (x)"));
    {
        // The braces are the point: `tx` is destroyed at the closing one without a commit, and
        // that must undo the insert before the count is taken.
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
    {
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        tx.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

TEST(Sql, RefusesIdentifiersThatAreNotNames)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(QStringLiteral("CREATE TABLE t (x)"));
    // Table and column names cannot be bound as parameters the way values can, so they have to be
    // checked before they become part of the SQL.
    EXPECT_THROW(db.insert(QStringLiteral("t; DROP TABLE t"), {{QStringLiteral("x"), 1}}), SqlError);
    EXPECT_THROW(db.insert(QStringLiteral("t"), {{QStringLiteral("x) VALUES (1); --"), 1}}), SqlError);
    EXPECT_TRUE(db.tableExists(QStringLiteral("t")));
}

TEST(Sql, CachedStatementCanBeNested)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1),(2),(3);"));
    int seen = 0;
    {
        Stmt outer = db.prepare(QStringLiteral("SELECT x FROM t"));
        while (outer.step()) {
            // The inner query has the same SQL text as the statement being stepped. If both shared
            // one cached statement, the inner run would move the outer one's position; instead
            // each of the 3 outer rows sees all 3 rows, which makes 9.
            seen += db.query(QStringLiteral("SELECT x FROM t")).size();
        }
    }
    EXPECT_EQ(seen, 9);
    EXPECT_EQ(db.query(QStringLiteral("SELECT x FROM t")).size(), 3);
}

namespace {
// Every lenient read of a row, as one text, to compare a row read in place with a copied one.
QString readAll(const Row &r)
{
    QStringList out;
    for (const QString &c : r.columns()) {
        const auto col = QStringView(c);
        // The fallbacks differ from the stored values, apart from the -1 in the second row's `r`,
        // so a value lost on the way shows in the text.
        out << r.text(col, QStringLiteral("def")) << QString::number(r.integer(col, -1))
            << QString::number(r.real(col, -1)) << QString::number(r.flag(col))
            << r.optText(col).value_or(QStringLiteral("none"))
            << (r.optInteger(col) ? QString::number(*r.optInteger(col)) : QStringLiteral("none"));
        // A throw becomes part of the text, so two rows must also agree on which columns fail.
        try {
            out << r.requireText(col);
        } catch (const RowError &) {
            out << QStringLiteral("error");
        }
    }
    out << r.text(u"missing", QStringLiteral("def"));
    return out.join(u'|');
}
} // namespace

TEST(Sql, RowsReadInPlaceReadLikeCopiedRowsAndCopiesOutliveTheStep)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(
        QStringLiteral("CREATE TABLE t (i, s, r, n, b, f);"
                       "INSERT INTO t VALUES (1, 'one', 2.5, NULL, x'00', 1.0), (2, 'two', -1, NULL, 'txt', 0);"));
    const QList<Row> copied = db.query(QStringLiteral("SELECT * FROM t ORDER BY i"));
    QStringList live;
    QList<Row> kept;
    Stmt st = db.prepare(QStringLiteral("SELECT * FROM t ORDER BY i"));
    // The column names are fetched once and handed to every live row.
    auto names = st.columnNames();
    while (st.step()) {
        const Row r = st.liveRow(names);
        live << readAll(r);
        kept << r; // a copy holds its own values
    }
    ASSERT_EQ(live.size(), 2);
    EXPECT_EQ(live[0], readAll(copied[0]));
    EXPECT_EQ(live[1], readAll(copied[1]));
    // By now the statement has stepped past the first row to the end, so this copy can match only
    // if it took its values before the step.
    EXPECT_EQ(readAll(kept[0]), readAll(copied[0]));
    EXPECT_EQ(kept[1].toMap(), copied[1].toMap());
}

TEST(Sql, QueryHelperFunctions)
{
    Sql db(QStringLiteral(":memory:"));
    // The function's name goes into the SQL text, but the value is bound, so its C++ type decides
    // whether SQLite sees text, blob, integer, real or NULL.
    const auto ask = [&db](const char *call, const QVariant &v) {
        return db.scalar(QStringLiteral("SELECT %1(?)").arg(QLatin1String(call)), {v}).toInt();
    };
    struct Case {
        QVariant value;
        int storedMoment;
        int int32;
    };
    // Several refused texts are 23 characters long, like the valid form with milliseconds, so
    // length alone cannot decide. For `is_int32` the stored type counts as well as the range:
    // 2147483647 passes, 2147483648 is one too many, and 3.0 and "3" fail although their value
    // would fit.
    const Case cases[] = {
        {QStringLiteral("2026-06-09T10:00:00.000"), 1, 0},
        {QStringLiteral("2026-06-09T10:00:00.000123"), 1, 0},
        {QStringLiteral("2026-06-09T10:00:00.0001"), 0, 0}, // neither three nor six fraction digits
        {QStringLiteral("2026-06-09 10:00:00.000"), 0, 0},  // a space for the T
        {QStringLiteral("2026-06-09T10:00:00.00Z"), 0, 0},  // a zone in place of a digit
        {QStringLiteral(" 2026-06-09T10:00:00.00"), 0, 0},
        {QStringLiteral("2026-06-09T1a:00:00.000"), 0, 0},
        {QStringLiteral("2026-06-09"), 0, 0},
        {QByteArray("2026-06-09T10:00:00.000"), 0, 0}, // a blob is not text
        {QVariant(), 0, 0},
        {qint64(20260609), 0, 1},
        {qint64(2147483647), 0, 1},
        {qint64(-2147483648LL), 0, 1},
        {qint64(2147483648LL), 0, 0},
        {3.0, 0, 0},
        {QStringLiteral("3"), 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ask("is_stored_moment", c.value), c.storedMoment) << qPrintable(c.value.toString());
        EXPECT_EQ(ask("is_int32", c.value), c.int32) << qPrintable(c.value.toString());
    }
}
