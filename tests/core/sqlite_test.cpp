#include "core/sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;

TEST(Sql, BindsAndReadsEveryType)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)"));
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
    EXPECT_EQ(row->integer(u"missing", 7), 7);
}

TEST(Sql, TransactionRollsBackUnlessCommitted)
{
    Sql db(QStringLiteral(":memory:"));
    db.execScript(QStringLiteral("CREATE TABLE t (x)"));
    {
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
            seen += db.query(QStringLiteral("SELECT x FROM t")).size();
        }
    }
    EXPECT_EQ(seen, 9);
    EXPECT_EQ(db.query(QStringLiteral("SELECT x FROM t")).size(), 3);
}
