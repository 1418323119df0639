/*
 * Wraps SQLite connections, prepared statements, result rows and transactions, and turns the
 * engine's errors into SqlError. A query goes from Sql::prepare, which borrows a statement from
 * the connection's cache or compiles a new one, through binding and stepping to rows; when the
 * Stmt ends, a cacheable statement goes back. A row either owns its values or reads them live from
 * the statement's current step. While SQL is compiled, the tap on the connection captures the
 * tables it touches, which are later passed to the recording and to the connection's note of
 * written tables. A Stmt or Transaction refers to its Sql, which must outlive it.
 */
#include "core/sqlite.h"

#include "core/iso_time.h"
#include "core/sqlite_tap.h"
#include "core/table_recording.h"
#include "core/testing/fail_next_write.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace vexo {

// ---- the write failure tests arm ----

namespace {
std::atomic<bool> g_writeFailureArmed{false}; // checked by every step, so kept apart from the lock
std::mutex g_writeFailureMutex;
std::optional<SqlError> g_writeFailure;
// Writes still let through before the failure is handed out; guarded by the mutex, like the
// failure itself.
int g_writesToPass = 0;

// Decides for one write whether it fails. Armed with after = 2, the first two calls give nothing
// and the third returns the failure and disarms.
std::optional<SqlError> takeWriteFailure()
{
    const std::lock_guard lock(g_writeFailureMutex);
    std::optional<SqlError> failure;
    if (g_writesToPass > 0) {
        --g_writesToPass;
        return failure;
    }
    // The swap empties the shared slot, so one arming makes one write fail.
    failure.swap(g_writeFailure);
    g_writeFailureArmed.store(false);
    return failure;
}
} // namespace

void faults::failNextWrite(const QString &message, int code, int after)
{
    const std::lock_guard lock(g_writeFailureMutex);
    g_writeFailure = SqlError(message, code);
    g_writesToPass = after;
    // Set while the lock is held: a step that sees the flag must then wait for the lock in
    // takeWriteFailure, and so finds the failure and the count already in place.
    g_writeFailureArmed.store(true);
}

// True from arming until the failure is handed out, so also while earlier writes are still being
// let through.
bool faults::nextWriteFails() { return g_writeFailureArmed.load(); }

void faults::clearWriteFailure()
{
    const std::lock_guard lock(g_writeFailureMutex);
    g_writeFailure.reset();
    g_writesToPass = 0;
    g_writeFailureArmed.store(false);
}

// ---- Row ----

Row Row::fromMap(const QVariantMap &map)
{
    // keys() and the loop below both follow the map's key order, which keeps each name at the
    // index of its value.
    auto cols = std::make_shared<QStringList>(map.keys());
    QVariantList vals;
    vals.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        vals.append(it.value());
    return Row(std::move(cols), std::move(vals));
}

// The copy takes the values out of a live row, so it stays readable after the statement steps on
// or ends.
Row::Row(const Row &other) : m_cols(other.m_cols), m_vals(other.materialised()), m_hint(other.m_hint) {}

Row::Row(Row &&other) noexcept
    : m_cols(std::move(other.m_cols)), m_vals(other.m_live ? other.materialised() : std::move(other.m_vals)),
      m_hint(other.m_hint)
{
}

Row &Row::operator=(const Row &other)
{
    if (this != &other) {
        m_vals = other.materialised();
        m_cols = other.m_cols;
        m_live = nullptr;
        m_hint = other.m_hint;
    }
    return *this;
}

Row &Row::operator=(Row &&other) noexcept
{
    if (this != &other) {
        // The values are read before the names are moved away, because a live row takes its size
        // from its column names.
        m_vals = other.m_live ? other.materialised() : std::move(other.m_vals);
        m_cols = std::move(other.m_cols);
        m_live = nullptr;
        m_hint = other.m_hint;
    }
    return *this;
}

// The row's values as a list of its own: the held ones, or each column read from the statement
// where it now stands.
QVariantList Row::materialised() const
{
    if (!m_live)
        return m_vals;
    QVariantList vals;
    const int n = size();
    vals.reserve(n);
    for (int i = 0; i < n; ++i)
        vals.append(Stmt::columnValue(m_live, i));
    return vals;
}

int Row::size() const
{
    if (m_live)
        return m_cols ? int(m_cols->size()) : 0;
    return int(m_vals.size());
}

QVariant Row::at(int i) const
{
    // An index out of range gives an invalid QVariant for live and owned rows alike; the engine is
    // not asked for such a column.
    if (m_live)
        return i >= 0 && i < size() ? Stmt::columnValue(m_live, i) : QVariant();
    return m_vals.value(i);
}

// The common read of a live row, without a QVariant: text columns as they are; nullopt for
// the other types, which take the general path.
std::optional<QString> Row::liveText(int i) const
{
    if (sqlite3_column_type(m_live, i) != SQLITE_TEXT)
        return std::nullopt;
    auto p = reinterpret_cast<const char *>(sqlite3_column_text(m_live, i));
    // The length is asked after the text, so it counts the bytes of the UTF-8 form that was just
    // fetched.
    return QString::fromUtf8(p, sqlite3_column_bytes(m_live, i));
}

const QStringList &Row::columns() const
{
    static const QStringList empty;
    return m_cols ? *m_cols : empty;
}

// Finds a column by exact, case-sensitive name, starting where the last search ended and wrapping
// round. With columns a, b, c read in that order, finding a sets the hint to 1, b then matches at
// the first comparison, and c sets the hint back to 0. A missing name costs a comparison with
// every column and leaves the hint alone. The hint changes even on a const row, so two threads
// must not read one row at once.
int Row::indexOf(QStringView col) const
{
    if (!m_cols)
        return -1;
    // Column names are short: compare sizes, then the code units, without a call per name.
    const QString *names = m_cols->constData();
    const int n = int(m_cols->size());
    const auto matches = [&](int i) {
        const QString &name = names[i];
        return name.size() == col.size() &&
               std::memcmp(name.constData(), col.data(), size_t(col.size()) * sizeof(QChar)) == 0;
    };
    for (int i = m_hint; i < n; ++i) {
        if (matches(i)) {
            m_hint = i + 1 < n ? i + 1 : 0;
            return i;
        }
    }
    for (int i = 0; i < m_hint && i < n; ++i) {
        if (matches(i)) {
            m_hint = i + 1 < n ? i + 1 : 0;
            return i;
        }
    }
    return -1;
}

QVariant Row::value(QStringView col) const
{
    int i = indexOf(col);
    return i < 0 ? QVariant() : at(i);
}

// Numbers are given as their text; a missing column, a null or a blob gives the default.
QString Row::text(QStringView col, const QString &def) const
{
    if (m_live) {
        const int i = indexOf(col);
        if (i < 0)
            return def;
        if (auto t = liveText(i))
            return *std::move(t);
    }
    // Owned rows and live columns that are not text both end up here.
    QVariant v = value(col);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Int:
        return v.toString();
    default:
        return def;
    }
}

qint64 Row::integer(QStringView col, qint64 def) const { return optInteger(col).value_or(def); }

// Text is not parsed, so a stored "5" counts as absent, and a real is cut towards zero: 2.9 reads
// as 2. On a live row only a real goes on to the range check below; the other types are answered
// at once.
std::optional<qint64> Row::optInteger(QStringView col) const
{
    if (m_live) {
        const int i = indexOf(col);
        if (i < 0)
            return std::nullopt;
        switch (sqlite3_column_type(m_live, i)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_live, i);
        case SQLITE_NULL:
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return std::nullopt;
        default:
            break;
        }
    }
    QVariant v = value(col);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double: {
        // A real beyond the 64-bit range (or not a number) reads as absent, not as whatever the
        // conversion happens to give.
        const double d = v.toDouble();
        // The lower bound is the smallest qint64 itself and is allowed, while 2^63 is one past the
        // largest and is not. The test is written as a negation because NaN fails both
        // comparisons.
        if (!(d >= -0x1p63 && d < 0x1p63))
            return std::nullopt;
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

double Row::real(QStringView col, double def) const { return optReal(col).value_or(def); }

// Integers are widened to a double; text is not parsed and counts as absent.
std::optional<double> Row::optReal(QStringView col) const
{
    QVariant v = value(col);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// The engine's integers and reals come back as their text. A null, a blob or a missing column
// gives nothing, so a caller can tell absence from an empty text.
std::optional<QString> Row::optText(QStringView col) const
{
    if (m_live) {
        const int i = indexOf(col);
        if (i < 0)
            return std::nullopt;
        if (auto t = liveText(i))
            return t;
    }
    QVariant v = value(col);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toString();
    return std::nullopt;
}

// For columns a record cannot do without: a missing column, a null and a number all throw
// RowError, since nothing is converted here.
QString Row::requireText(QStringView col) const
{
    if (m_live) {
        const int i = indexOf(col);
        if (i >= 0) {
            if (auto t = liveText(i))
                return *std::move(t);
        }
    }
    QVariant v = value(col);
    if (v.typeId() != QMetaType::QString)
        throw RowError(QStringLiteral("column %1 is not text").arg(col.toString()));
    return v.toString();
}

QVariantMap Row::toMap() const
{
    QVariantMap m;
    if (!m_cols)
        return m;
    // When two columns share a name, the later one replaces the earlier in the map.
    for (int i = 0; i < m_cols->size(); ++i)
        m.insert(m_cols->at(i), at(i));
    return m;
}

// ---- Stmt ----

Stmt::Stmt(Sql &db, sqlite3_stmt *stmt, std::string cacheKey, std::shared_ptr<const StatementTables> tables,
           std::shared_ptr<const QStringList> writes)
    : m_db(&db), m_stmt(stmt), m_cacheKey(std::move(cacheKey)), m_tables(std::move(tables)), m_writes(std::move(writes))
{
}

Stmt::Stmt(Stmt &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_cacheKey(std::move(other.m_cacheKey)),
      m_tables(std::move(other.m_tables)), m_writes(std::move(other.m_writes)), m_noted(other.m_noted)
{
    // Without this the moved-from Stmt would hand back or finalize the same statement a second
    // time.
    other.m_stmt = nullptr;
}

Stmt::~Stmt()
{
    if (!m_stmt)
        return;
    // An empty key marks a statement prepared without the cache, which nobody will borrow again.
    if (m_cacheKey.empty()) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // The reset ends any read still open and the clearing sets the parameters to NULL, so the next
    // borrower starts at the first row without values left from this use. Live rows of this
    // statement must not be read after this.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_db->giveBack(std::move(m_cacheKey), Sql::Cached{m_stmt, std::move(m_tables), std::move(m_writes)});
}

// Indexes start at 1. The QVariant's type picks the storage class: true is stored as the integer
// 1, and a type not listed goes in as its text. A parameter the statement does not have makes this
// throw.
Stmt &Stmt::bind(int index, const QVariant &v)
{
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine take its own copy, needed because the local byte
            // array is gone once this block ends. The text below is bound the same way.
            rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db->fail(rc, QStringLiteral("bind"));
    return *this;
}

Stmt &Stmt::bindAll(const QVariantList &values)
{
    // The value at position 0 goes to parameter 1. Parameters beyond the list keep NULL, and a
    // value beyond the parameters throws.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

// Moves to the next row: true when there is one, false when the statement is finished, and an
// exception for anything else. The tables are noted on the first step only, so a long result does
// not repeat them for each row.
bool Stmt::step()
{
    if (!m_noted) {
        m_noted = true;
        if (m_tables && TableRecording::on())
            TableRecording::note(m_tables->reads, m_tables->writes);
    }
    // The flag is a cheap first look without the lock. Read-only statements neither fail nor use
    // up one of the writes to be let through.
    if (g_writeFailureArmed.load(std::memory_order_relaxed) && !sqlite3_stmt_readonly(m_stmt))
        if (std::optional<SqlError> failure = takeWriteFailure())
            throw *failure;
    // Whether it changed rows: a write that changed none names nothing.
    const bool collect = m_writes && m_db->m_written;
    // The running total also grows with rows changed by triggers, so a difference shows any change
    // this step made.
    const sqlite3_int64 before = collect ? sqlite3_total_changes64(m_db->m_db) : 0;
    int rc = sqlite3_step(m_stmt);
    // Looked at before the result code, so a write with RETURNING, which answers with a row, is
    // noted as well.
    if (collect && sqlite3_total_changes64(m_db->m_db) != before)
        m_db->noteWritten(m_writes);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db->fail(rc, QString::fromUtf8(sqlite3_sql(m_stmt)));
}

void Stmt::run()
{
    // Rows the statement returns are dropped; the loop ends when it is finished or step throws.
    while (step()) {
    }
}

int Stmt::columnCount() const { return sqlite3_column_count(m_stmt); }

QVariant Stmt::column(int i) const { return columnValue(m_stmt, i); }

QVariant Stmt::columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        auto p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        auto p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    // What remains is NULL, which becomes an invalid QVariant; bind turns that back into NULL.
    default:
        return QVariant();
    }
}

Row Stmt::liveRow(const std::shared_ptr<const QStringList> &names) const
{
    // The row is good only until the next step or the end of this Stmt; use row() for one that has
    // to last.
    return Row(names, m_stmt); // a prvalue: never moved, so it stays live
}

QString Stmt::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }

std::shared_ptr<const QStringList> Stmt::columnNames() const
{
    auto names = std::make_shared<QStringList>();
    const int n = columnCount();
    names->reserve(n);
    for (int i = 0; i < n; ++i)
        names->append(columnName(i));
    return names;
}

// Copies the current row's values out, so the result outlives the statement. The names are shared
// between the rows of one result rather than built for each.
Row Stmt::row(const std::shared_ptr<const QStringList> &names) const
{
    const int n = int(names->size());
    QVariantList vals;
    vals.reserve(n);
    for (int i = 0; i < n; ++i)
        vals.append(column(i));
    return Row(names, std::move(vals));
}

// ---- Sql ----

void prepareEngine()
{
    // Memory statistics cost a global lock on every allocation, which connections working on two
    // threads would fight over; nothing here reads them. Only takes effect before the engine's
    // first use, so every open comes through here first.
    static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    Q_UNUSED(configured);
}

namespace {

// is_stored_moment(x): 1 when x is text in the stored form of a moment (hasStoredMomentShape),
// for which text order is time order. Queries use it to leave out rows by a text comparison; a
// GLOB with character classes does the same at several times the cost per row.
void isStoredMoment(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL and numbers answer 0 rather than NULL, so a query can also negate the result.
    bool ok = false;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const unsigned char *t = sqlite3_value_text(argv[0]);
        ok = t && hasStoredMomentShape(t, sqlite3_value_bytes(argv[0]));
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// is_int32(x): 1 when x is stored as an integer that fits 32 bits, the values records read as
// they stand; typeof() and two range tests cost several times as much per row.
void isInt32(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    int ok = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        // 2147483647 passes and 2147483648 does not; a real such as 5.0 has already been turned
        // away by the type test.
        ok = v >= INT32_MIN && v <= INT32_MAX;
    }
    sqlite3_result_int(ctx, ok);
}

// The looked-for part, lower-cased once per statement (SQLite keeps it with the argument).
struct FoldedPart {
    QString lower;
    QByteArray ascii; // lower-cased bytes when the part is plain ASCII
    bool isAscii = false;
};

bool plainAscii(const char *s, qsizetype n)
{
    // In UTF-8 every byte of a character outside ASCII is 0x80 or more, so one such byte settles
    // it.
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// folded_contains(text, part): 1 when `text`, lower-cased, contains `part` lower-cased. Unicode
// case folding, which SQLite's own lower() and LIKE keep to ASCII.
void foldedContains(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const qsizetype textLen = sqlite3_value_bytes(argv[0]);
    FoldedPart made;
    // SQLite keeps this only while the argument is constant in the statement; with a part that
    // varies from row to row it is null and the part is folded again.
    const auto *part = static_cast<const FoldedPart *>(sqlite3_get_auxdata(ctx, 1));
    if (!part) {
        const auto raw = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        // A null part matches nothing, and so does a null text further down.
        if (!raw) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        made.lower = QString::fromUtf8(raw, sqlite3_value_bytes(argv[1])).toLower();
        made.ascii = made.lower.toUtf8();
        made.isAscii = plainAscii(made.ascii.constData(), made.ascii.size());
        // This call goes on with the local copy, because SQLite may delete the one handed to it
        // straight away.
        part = &made;
        sqlite3_set_auxdata(ctx, 1, new FoldedPart(made), [](void *p) { delete static_cast<FoldedPart *>(p); });
    }
    int found = 0;
    if (text) {
        // The empty part is contained in every text that is not null, the empty one included.
        if (part->lower.isEmpty()) {
            found = 1;
        } else if (part->isAscii && plainAscii(text, textLen)) {
            // Plain ASCII on both sides lower-cases letter by letter, without making strings.
            const QByteArrayView needle(part->ascii);
            const qsizetype m = needle.size();
            // The last start tried is where the part still fits: for "Oat Milk" and "milk" that is
            // 8 - 4 = 4, and there all four letters match.
            for (qsizetype i = 0; !found && i + m <= textLen; ++i) {
                qsizetype j = 0;
                while (j < m && asciiLower(text[i + j]) == needle[j])
                    ++j;
                found = j == m;
            }
        } else {
            // One side has letters outside ASCII, so both are compared as Unicode strings: "CAFÉ"
            // contains "é".
            found = QString::fromUtf8(text, textLen).toLower().contains(part->lower);
        }
    }
    sqlite3_result_int(ctx, found);
}

} // namespace

Sql::Sql(const QString &path, Mode mode) : m_path(path), m_tap(std::make_unique<Tap>())
{
    prepareEngine();
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    flags |= SQLITE_OPEN_NOMUTEX; // one thread uses a connection at a time
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and it holds the message; without
        // memory for one there is none.
        QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        // The destructor does not run for an object whose constructor throws, so the handle is
        // closed here.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqlError(QStringLiteral("Could not open the database %1: %2").arg(path, msg), rc);
    }
    // From here on errors carry the specific code, for instance SQLITE_CONSTRAINT_UNIQUE in place
    // of plain SQLITE_CONSTRAINT; code that compares with a primary code has to mask it.
    sqlite3_extended_result_codes(m_db, 1);
    // Asked only while statements are prepared; it records nothing unless a recording is on.
    sqlite3_set_authorizer(m_db, &sqlite_tap::tapAuthorize, m_tap.get());
    sqlite3_create_function_v2(m_db, "is_stored_moment", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &isStoredMoment, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "is_int32", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               &isInt32, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "folded_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &foldedContains, nullptr, nullptr, nullptr);
}

Sql::~Sql()
{
    // The kept statements go first: sqlite3_close_v2 leaves the connection half open until its
    // last statement is finalized.
    for (auto &[sql, kept] : m_cache)
        sqlite3_finalize(kept.stmt);
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString Sql::lastError() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString(); }

// Does not return. The message is the connection's latest, so call this directly after the failing
// call, before another one replaces it; when there is none, the general text for the code is used.
void Sql::fail(int rc, const QString &context) const
{
    QString msg = lastError();
    if (msg.isEmpty())
        msg = QString::fromUtf8(sqlite3_errstr(rc));
    Q_UNUSED(context);
    throw SqlError(msg, rc);
}

// Runs any number of statements in turn, without parameters or results. SQLite compiles each one
// just before running it, so the capture stays armed for the whole call and gathers the tables of
// them all.
void Sql::execScript(const QString &sql)
{
    char *err = nullptr;
    sqlite_tap::Captured captured;
    const bool recording = TableRecording::on();
    captured.arm(*m_tap, recording);
    const sqlite3_int64 before = m_written ? sqlite3_total_changes64(m_db) : 0;
    int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite_tap::Captured::disarm(*m_tap);
    if (recording) {
        const auto tables = sqlite_tap::countedTables(m_db, *m_tap, captured);
        TableRecording::note(tables->reads, tables->writes);
    }
    // Comes before the error check, because statements ahead of a failing one may already have
    // changed rows.
    if (m_written && !captured.writes.isEmpty() && sqlite3_total_changes64(m_db) != before)
        if (const auto written = sqlite_tap::countedWrites(m_db, *m_tap, captured))
            noteWritten(written);
    if (rc != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        // The message belongs to SQLite's allocator; it has been copied into msg by now.
        sqlite3_free(err);
        throw SqlError(msg, rc);
    }
}

Stmt Sql::prepare(const QString &sql, bool cache)
{
    QByteArray utf8 = sql.toUtf8();
    // The exact SQL text is the key, so values belong in parameters: text with the values written
    // in would make a new entry for each of them.
    std::string key = cache ? utf8.toStdString() : std::string();
    if (cache) {
        auto it = m_cache.find(key);
        if (it != m_cache.end()) {
            Cached kept = std::move(it->second);
            m_cache.erase(it); // borrowed until the Stmt ends; a nested use prepares its own copy
            // The key travels with the Stmt, whose destructor uses it to put the statement back.
            if (kept.tables || !TableRecording::on())
                return Stmt(*this, kept.stmt, std::move(key), std::move(kept.tables), std::move(kept.writes));
            // Prepared while nothing recorded: prepared again, it tells its tables.
            sqlite3_finalize(kept.stmt);
        }
    }
    std::shared_ptr<const StatementTables> tables;
    std::shared_ptr<const QStringList> writes;
    sqlite3_stmt *stmt = prepareRaw(utf8, cache ? SQLITE_PREPARE_PERSISTENT : 0, &tables, &writes);
    return Stmt(*this, stmt, std::move(key), std::move(tables), std::move(writes));
}

// Compiles the first statement of the text; a script of several goes through execScript. With a
// recording on, both table lists are filled. Without one, tables stays null, and that null is how
// prepare later knows that a kept statement has to be compiled again.
sqlite3_stmt *Sql::prepareRaw(const QByteArray &utf8, unsigned flags, std::shared_ptr<const StatementTables> *tables,
                              std::shared_ptr<const QStringList> *writes)
{
    sqlite_tap::Captured captured;
    const bool recording = TableRecording::on();
    captured.arm(*m_tap, recording);
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), flags, &stmt, nullptr);
    // Disarmed before the error check, since fail throws and the capture is a local of this call.
    sqlite_tap::Captured::disarm(*m_tap);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(utf8));
    if (recording) {
        *tables = sqlite_tap::countedTables(m_db, *m_tap, captured);
        if (!(*tables)->writes.isEmpty())
            *writes = std::make_shared<const QStringList>((*tables)->writes);
    } else {
        *writes = sqlite_tap::countedWrites(m_db, *m_tap, captured);
    }
    return stmt;
}

void Sql::giveBack(std::string key, Cached kept)
{
    // Remembered apart, because emplace may have emptied its arguments even when it inserts
    // nothing.
    sqlite3_stmt *stmt = kept.stmt;
    auto [it, inserted] = m_cache.emplace(std::move(key), std::move(kept));
    // Two uses of the same SQL overlapped and the other copy came back first; that one stays and
    // this one is finalized.
    if (!inserted)
        sqlite3_finalize(stmt);
}

int Sql::exec(const QString &sql, const QVariantList &params)
{
    {
        Stmt st = prepare(sql);
        st.bindAll(params);
        st.run();
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so after another kind of
    // statement, such as CREATE TABLE, this is still the number of an earlier write.
    return changes();
}

QList<Row> Sql::query(const QString &sql, const QVariantList &params)
{
    Stmt st = prepare(sql);
    st.bindAll(params);
    QList<Row> rows;
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        // Asked after the first step, as stepping may recompile a kept statement when the schema
        // has changed, and a SELECT * can then have other columns. An empty result needs no names.
        if (!names)
            names = st.columnNames();
        rows.append(st.row(names));
    }
    return rows;
}

std::optional<Row> Sql::queryOne(const QString &sql, const QVariantList &params)
{
    // Stops after the first row and finalizes the statement; the row is an owned copy, so it can
    // be returned.
    Stmt st = prepare(sql, false);
    st.bindAll(params);
    if (!st.step())
        return std::nullopt;
    return st.row(st.columnNames());
}

QVariant Sql::scalar(const QString &sql, const QVariantList &params)
{
    Stmt st = prepare(sql, false);
    st.bindAll(params);
    // No row and a NULL in the first column both give an invalid QVariant; queryOne tells them
    // apart.
    if (!st.step())
        return QVariant();
    return st.column(0);
}

// Names are checked and built into the SQL, values are bound: a = 1 and b = 2 for table t give
// "INSERT INTO t (a,b) VALUES (?,?)". The verb goes in as written, so it must come from the
// program's own text. When the verb makes SQLite skip the row, the returned id is that of an
// earlier insert.
qint64 Sql::insert(const QString &table, const QVariantMap &row, const QString &verb)
{
    QStringList cols, marks;
    QVariantList vals;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        cols << checkedIdentifier(it.key());
        marks << QStringLiteral("?");
        vals << it.value();
    }
    QString sql = cols.isEmpty() ? QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(verb, checkedIdentifier(table))
                                 : QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                                       .arg(verb, checkedIdentifier(table), cols.join(QLatin1Char(',')),
                                            marks.join(QLatin1Char(',')));
    exec(sql, vals);
    return lastInsertId();
}

// Returns the number of rows matched by the condition, which goes into the SQL as written. It must
// use plain "?" marks: a numbered ?1 would point at the first value being set.
int Sql::update(const QString &table, const QVariantMap &row, const QString &where, const QVariantList &whereParams)
{
    QStringList sets;
    QVariantList vals;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        sets << checkedIdentifier(it.key()) + QStringLiteral("=?");
        vals << it.value();
    }
    if (sets.isEmpty())
        return 0;
    // The marks in SET come before those in WHERE, so the values follow in that order: a, b, id
    // for "SET a=?,b=? WHERE id=?".
    vals << whereParams;
    return exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(checkedIdentifier(table), sets.join(QLatin1Char(',')), where),
        vals);
}

qint64 Sql::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Sql::changes() const { return sqlite3_changes(m_db); }

int Sql::userVersion() { return int(scalar(QStringLiteral("PRAGMA user_version")).toLongLong()); }

void Sql::setUserVersion(int version) { execScript(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

bool Sql::tableExists(const QString &table)
{
    // The name is compared exactly, although SQLite itself ignores the case of table names; views
    // are not counted.
    return queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table})
        .has_value();
}

QStringList Sql::columnsOf(const QString &table)
{
    QStringList out;
    for (const Row &r : query(QStringLiteral("PRAGMA table_info(%1)").arg(checkedIdentifier(table))))
        out << r.text(u"name");
    return out;
}

bool Sql::isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Table and column names cannot be bound, so insert, update and columnsOf pass theirs through here
// before any SQL runs. "done_at" is returned unchanged; "2nd" and "a b" throw.
QString Sql::checkedIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        throw SqlError(QStringLiteral("not an identifier: %1").arg(name));
    return name;
}

// ---- Transaction ----

Transaction::Transaction(Sql &db, const char *begin) : m_db(db) { m_db.execScript(QString::fromLatin1(begin)); }

// Leaving the scope without a successful commit, by an early return or an exception, undoes the
// work. Errors are swallowed because a destructor that throws during unwinding ends the program,
// and SQLite may already have rolled back by itself, which makes this ROLLBACK fail.
Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.execScript(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.execScript(QStringLiteral("COMMIT"));
    // Reached only when COMMIT succeeded; if it threw, the destructor still rolls back.
    m_done = true;
}

} // namespace vexo
