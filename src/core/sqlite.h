// Thin RAII layer over the SQLite C API: one connection, cached prepared statements, rows
// that read leniently. Everything here runs on the store's worker thread.
#pragma once

#include <QException>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vexo {

// The tables one prepared statement reads and writes (core/table_recording.h).
struct StatementTables;

// Engine-wide settings, applied once before the first connection opens.
void prepareEngine();

// An error from the database layer; a QException so that it crosses the worker's futures.
class SqlError : public QException {
public:
    explicit SqlError(QString message, int code = 0) : m_message(std::move(message)), m_code(code)
    {
        m_utf8 = m_message.toUtf8();
    }
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }
    int code() const { return m_code; }
    void raise() const override { throw *this; }
    SqlError *clone() const override { return new SqlError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_code = 0;
};

// A required column of a row that is missing or not of the right type.
class RowError : public SqlError {
public:
    using SqlError::SqlError;
    void raise() const override { throw *this; }
    RowError *clone() const override { return new RowError(*this); }
};

// One result row: values by column name. Reads are lenient (a null or mistyped value gives the
// caller's default) except the `require…` reads, which throw RowError.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> cols, QVariantList vals) : m_cols(std::move(cols)), m_vals(std::move(vals))
    {
    }
    // A row read straight from a statement that stands on it (Stmt::liveRow) copies its values
    // out when it is copied or moved, so a kept row never outlives the statement's step.
    Row(const Row &other);
    Row(Row &&other) noexcept;
    Row &operator=(const Row &other);
    Row &operator=(Row &&other) noexcept;
    ~Row() = default;
    static Row fromMap(const QVariantMap &map);

    int indexOf(QStringView col) const;
    bool has(QStringView col) const { return indexOf(col) >= 0; }
    QVariant value(QStringView col) const;
    QVariant at(int i) const;
    int size() const;
    const QStringList &columns() const;

    QString text(QStringView col, const QString &def = {}) const;
    qint64 integer(QStringView col, qint64 def = 0) const;
    double real(QStringView col, double def = 0) const;
    bool flag(QStringView col) const { return integer(col, 0) == 1; }
    std::optional<qint64> optInteger(QStringView col) const;
    std::optional<double> optReal(QStringView col) const;
    std::optional<QString> optText(QStringView col) const;
    QString requireText(QStringView col) const;

    QVariantMap toMap() const;

private:
    friend class Stmt;
    Row(std::shared_ptr<const QStringList> cols, sqlite3_stmt *live) : m_cols(std::move(cols)), m_live(live) {}
    QVariantList materialised() const;
    std::optional<QString> liveText(int i) const;

    std::shared_ptr<const QStringList> m_cols;
    QVariantList m_vals;
    sqlite3_stmt *m_live = nullptr; // set while the row is read in place from its statement
    mutable int m_hint = 0;         // records read their columns in order: start the search there
};

class Sql;

// A prepared statement borrowed from the connection's cache; reset when it goes out of scope.
class Stmt {
public:
    Stmt(Sql &db, sqlite3_stmt *stmt, std::string cacheKey, std::shared_ptr<const StatementTables> tables = {},
         std::shared_ptr<const QStringList> writes = {});
    Stmt(Stmt &&other) noexcept;
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    ~Stmt();

    Stmt &bind(int index, const QVariant &value); // 1-based
    Stmt &bindAll(const QVariantList &values);
    bool step(); // true while a row is available
    void run();  // step to completion
    int columnCount() const;
    QVariant column(int i) const;
    QString columnName(int i) const;
    std::shared_ptr<const QStringList> columnNames() const;
    Row row(const std::shared_ptr<const QStringList> &names) const;
    // The current row read in place, valid until the next step: only the columns the reader
    // asks for are converted.
    Row liveRow(const std::shared_ptr<const QStringList> &names) const;
    static QVariant columnValue(sqlite3_stmt *stmt, int i);
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    Sql *m_db;
    sqlite3_stmt *m_stmt;
    std::string m_cacheKey;                          // empty for a one-off statement
    std::shared_ptr<const StatementTables> m_tables; // known when prepared during a recording
    std::shared_ptr<const QStringList> m_writes;     // the tables it writes; null for a read
    bool m_noted = false;                            // this run's tables went to the recordings
};

// The connection. Not thread-safe: the store gives it to one worker thread only.
class Sql {
public:
    enum class Mode { ReadWrite, ReadOnly };
    explicit Sql(const QString &path, Mode mode = Mode::ReadWrite);
    ~Sql();
    Sql(const Sql &) = delete;
    Sql &operator=(const Sql &) = delete;

    sqlite3 *handle() const { return m_db; }
    QString path() const { return m_path; }

    // The connection's authorizer, which records tables (core/table_recording.h), also asks
    // `fn(ctx, …)` with sqlite3_set_authorizer's arguments, except for its own reads of the schema.
    using Authorizer = int (*)(void *, int, const char *, const char *, const char *, const char *);
    void guardWith(Authorizer fn, void *ctx);

    // Runs one or more statements without parameters.
    void execScript(const QString &sql);
    // Runs one statement with bound parameters; returns the number of changed rows.
    int exec(const QString &sql, const QVariantList &params = {});
    QList<Row> query(const QString &sql, const QVariantList &params = {});
    std::optional<Row> queryOne(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Insert or update a column map in a table whose name comes from the code, never from data.
    qint64 insert(const QString &table, const QVariantMap &row, const QString &verb = QStringLiteral("INSERT"));
    int update(const QString &table, const QVariantMap &row, const QString &where, const QVariantList &whereParams);

    Stmt prepare(const QString &sql, bool cache = true);
    qint64 lastInsertId() const;
    int changes() const;
    int userVersion();
    void setUserVersion(int version);
    bool tableExists(const QString &table);
    QStringList columnsOf(const QString &table);

    QString lastError() const;
    [[noreturn]] void fail(int rc, const QString &context = {}) const;

    // Identifiers interpolated into SQL are checked against this pattern; they come from code.
    static bool isIdentifier(const QString &name);
    static QString checkedIdentifier(const QString &name);

    struct Tap; // what the authorizer works with

    // From now on, and until called with null, adds to `into` the tables (as a change notice
    // names them) that each statement run on this connection wrote rows in, its triggers' rows
    // included; a statement that changed no row adds nothing.
    void collectWrites(QStringList *into)
    {
        m_written = into;
        m_lastWritten = nullptr;
    }
    // Rows that a raw statement (sqlite3_step on a statement of handle()) changed in `table`: the
    // tap sees only this class's statements, so the code stepping one says what it changed.
    void noteRawWrite(const QString &table)
    {
        if (m_written && !m_written->contains(table))
            m_written->append(table);
    }

private:
    friend class Stmt;
    struct Cached {
        sqlite3_stmt *stmt;
        std::shared_ptr<const StatementTables> tables;
        std::shared_ptr<const QStringList> writes;
    };
    void giveBack(std::string key, Cached kept);
    // Prepares one statement and learns the tables it writes; during a recording, also the
    // tables it reads.
    sqlite3_stmt *prepareRaw(const QByteArray &utf8, unsigned flags, std::shared_ptr<const StatementTables> *tables,
                             std::shared_ptr<const QStringList> *writes);
    void noteWritten(const std::shared_ptr<const QStringList> &tables);

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unordered_map<std::string, Cached> m_cache;
    std::unique_ptr<Tap> m_tap;
    QStringList *m_written = nullptr;                 // collectWrites
    std::shared_ptr<const QStringList> m_lastWritten; // the list last added there
};

// RAII transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Sql &db, const char *begin = "BEGIN");
    ~Transaction();
    void commit();

private:
    Sql &m_db;
    bool m_done = false;
};

} // namespace vexo
