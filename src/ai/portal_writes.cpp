/*
 * Turns the JSON values given for a named data section into column and value pairs that can be
 * written to its table. prepare does the work: it finds the section, swaps a project name for its
 * id, refuses columns that may not be set, converts each value and then checks that the stored
 * form can be read back. insert and update run it before they touch the store, and it can also be
 * awaited alone as a check. Whatever is wrong is thrown as a PortalWriteError whose sentence says
 * how to put it right.
 */
#include "ai/portal_writes.h"

#include "ai/portal_data.h"
#include "ai/portal_query.h"
#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/records/recipes.h"
#include "core/tables.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vexo {

namespace {

// Columns that the section screens read as a moment; text there that does not read as one
// would make the record unreadable or silently lose the date.
bool isMomentColumn(const QString &table, const QString &column)
{
    static const QHash<QString, QStringList> columns{
        {table::kTodos, {QStringLiteral("dueAt"), QStringLiteral("completedAt")}},
        {table::kEvents, {QStringLiteral("startAt"), QStringLiteral("endAt")}},
        {table::kReminders, {QStringLiteral("remindAt")}},
        {table::kInventory, {QStringLiteral("soldAt")}},
        {table::kSubscriptions, {QStringLiteral("startDate"), QStringLiteral("endDate")}},
        {table::kFinEntries, {QStringLiteral("date")}},
        {table::kBuilds, {QStringLiteral("releasedAt")}},
        {table::kGoals, {QStringLiteral("completedAt")}},
        {table::kFocusSessions, {QStringLiteral("startedAt")}},
    };
    // A table that is not listed gives an empty list, so none of its columns counts as a moment.
    return columns.value(table).contains(column);
}

bool isNumberType(const QString &declared)
{
    // Looks for part of the declared type in any case, so INTEGER and BIGINT both count through
    // "INT", while TEXT does not.
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("INT")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
           t.contains(QLatin1String("DOUB"));
}

bool isFormats(const QString &table, const QString &column)
{
    return table == table::kBooks && column == QLatin1String("formats");
}

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A JSON array of texts, as the ticket list is read; an empty text counts as an empty list.
bool isTextList(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    // Text that does not parse gives a document that is no array, so it is refused along with
    // objects and single values.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return false;
    for (const QJsonValue &v : doc.array())
        if (!v.isString())
            return false;
    return true;
}

bool isIngredientList(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    return ingredientsWellFormed(text);
}

// The sentence for a value that the section's screens could not read back as it is shown.
std::optional<QString> unreadable(const DataSection &s, const QString &column, const QString &declared,
                                  const QVariant &stored)
{
    // Null empties a field and is never unreadable. Whether a field may be missing is decided in
    // prepare, by the required list.
    if (stored.isNull())
        return std::nullopt;
    const QString text = stored.toString();
    const QString field = QStringLiteral("The ") + s.name + QStringLiteral(" field ") + quoted(column);
    // Blank text passes, but "next Friday" is refused.
    if (isMomentColumn(s.table, column) && !text.trimmed().isEmpty() && !parseLocalIso(text))
        return field + QStringLiteral(" holds ") + quoted(text) +
               QStringLiteral(", which is not a date. Use ISO-8601, e.g. 2026-08-20 or 2026-08-20T14:30.");
    if (s.table == table::kJournal && column == QLatin1String("day") && !text.isEmpty() && !parseDayKey(text))
        return field + QStringLiteral(" holds ") + quoted(text) +
               QStringLiteral(", which is not a day. Use YYYY-MM-DD.");
    // Only text needs the test, since a JSON number already arrives as one. "12" passes and keeps
    // its text form; "twelve" is refused.
    if (stored.typeId() == QMetaType::QString && isNumberType(declared) && !text.trimmed().isEmpty()) {
        bool ok = false;
        text.trimmed().toDouble(&ok);
        if (!ok)
            return field + QStringLiteral(" holds ") + quoted(text) + QStringLiteral(", which is not a number.");
    }
    // An array has already become JSON text in _coerce, which is why this check and the next one
    // parse text.
    if (s.table == table::kEvents && column == QLatin1String("tickets") && !isTextList(text))
        return field + QStringLiteral(" must be a list of file names.");
    if (s.table == table::kRecipes && column == QLatin1String("ingredients") && !isIngredientList(text))
        return field +
               QStringLiteral(" must be a list of objects such as {\"q\": 2, \"u\": \"piece\", \"n\": \"eggs\"}.");
    return std::nullopt;
}

QString valueText(const Json &value) { return jsonText(value); }

} // namespace

QVariant PortalWrites::_coerce(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return qint64(value.get<bool>() ? 1 : 0);
    case Json::value_t::array:
    case Json::value_t::object:
        // Written compactly, on one line. Bytes that are not valid UTF-8 are replaced; the default
        // handler would throw.
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return qint64(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // Above the largest qint64 a cast would turn negative, so the value is kept as a double,
        // which holds its size but not every digit.
        return u <= std::uint64_t(std::numeric_limits<qint64>::max()) ? QVariant(qint64(u)) : QVariant(double(u));
    }
    case Json::value_t::number_float:
        return value.get<double>();
    default:
        // Null ends here as an empty QVariant, whose isNull() the checks in prepare rely on.
        return QVariant();
    }
}

QVariant PortalWrites::storedValue(const QString &table, const QString &column, const Json &value)
{
    // This column holds names separated by commas, not JSON: ["epub", " pdf "] is stored as
    // "epub,pdf". A plain text goes through _coerce unchanged.
    if (isFormats(table, column) && value.is_array()) {
        QStringList names;
        for (const Json &v : value)
            names << valueText(v).trimmed();
        return names.join(QLatin1Char(','));
    }
    return _coerce(value);
}

QString PortalWrites::shownValue(const QString &table, const QString &column, const Json &value)
{
    // Uses the stored form, so the text shown for formats is exactly what would be written.
    if (isFormats(table, column) && value.is_array())
        return storedValue(table, column, value).toString();
    return valueText(value);
}

QCoro::Task<PreparedRecord> PortalWrites::prepare(QString section, Json values, bool creating)
{
    const auto found = sectionByName(section);
    if (!found)
        throw PortalWriteError(QStringLiteral("There is no section called ") + quoted(section) +
                               QStringLiteral(". The sections are: ") + sectionNameList());
    const DataSection s = *found;
    Json copy = values.is_object() ? values : Json::object();

    const QList<ops::TableColumn> columns = co_await ops::tableColumns(AppDb::instance(), s.table);
    // Taken from the table itself, so later steps can tell whether a column exists and what type
    // it was declared with.
    QHash<QString, QString> declared;
    for (const ops::TableColumn &c : columns)
        declared.insert(c.name, c.type);

    if (const auto it = copy.find("project"); it != copy.end()) {
        // Copied first, because erasing the key ends the life of the value that the iterator
        // points to.
        const Json project = *it;
        copy.erase(it);
        // The name is looked up only when the table has a projectId column. The key is gone by now
        // in either case, so the loop below does not report it as unknown.
        if (!project.is_null() && declared.contains(QStringLiteral("projectId"))) {
            const QString name = valueText(project);
            const QList<PortalProject> hits = co_await PortalQuery::findProjects(name);
            if (hits.isEmpty())
                throw PortalWriteError(QStringLiteral("No project matches ") + quoted(name) +
                                       QStringLiteral(". Use query_data on the projects table to see the names."));
            if (hits.size() > 1) {
                QStringList names;
                for (const PortalProject &p : hits)
                    names << p.name;
                throw PortalWriteError(quoted(name) + QStringLiteral(" matches several projects: ") +
                                       names.join(QStringLiteral(", ")) +
                                       QStringLiteral(". Ask the user which one they mean."));
            }
            // Replaces a projectId that came along in the values. It still has to pass the check
            // for writable columns below.
            copy["projectId"] = hits.first().id;
        }
    }

    PreparedRecord record;
    QStringList unknown;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // The id is skipped without complaint: it says which record is meant, and update takes it
        // as a separate argument.
        if (key == QLatin1String("id"))
            continue;
        // A column must be both open to writing in this section and present in the table. Unknown
        // ones are collected, so one message names them all.
        if (!s.writable.contains(key) || !declared.contains(key)) {
            unknown << quoted(key);
            continue;
        }
        record.append({key, storedValue(s.table, key, it.value())});
    }
    if (!unknown.isEmpty()) {
        QStringList settable;
        for (const QString &c : s.writable)
            if (declared.contains(c))
                settable << c;
        throw PortalWriteError(QStringLiteral("The ") + s.name + QStringLiteral(" section has no field") +
                               (unknown.size() > 1 ? QStringLiteral("s") : QString()) + QLatin1Char(' ') +
                               unknown.join(QStringLiteral(", ")) + QStringLiteral(". You can set: ") +
                               settable.join(QStringLiteral(", ")));
    }
    // Runs on the converted values, after all keys are known to be valid, and stops at the first
    // one that could not be read back.
    for (const auto &[column, value] : record)
        if (const auto why = unreadable(s, column, declared.value(column), value))
            throw PortalWriteError(*why);

    if (creating) {
        QStringList missing;
        for (const QString &c : s.required) {
            bool present = false;
            // A required field given as null counts as missing; an empty text does not.
            for (const auto &[column, value] : record)
                if (column == c && !value.isNull())
                    present = true;
            if (!present)
                missing << c;
        }
        if (!missing.isEmpty())
            throw PortalWriteError(QStringLiteral("A ") + s.name + QStringLiteral(" record needs ") +
                                   missing.join(QStringLiteral(" and ")) + QLatin1Char('.'));
        const QString now = nowIso();
        // Both stamps share one reading of the clock, so a new record starts with equal times.
        // They are added after the check for writable columns, so they need only exist in the
        // table, and a value already in the record is kept.
        for (const QString &stamp : {QStringLiteral("createdAt"), QStringLiteral("updatedAt")}) {
            bool has = false;
            for (const auto &entry : record)
                has = has || entry.first == stamp;
            if (declared.contains(stamp) && !has)
                record.append({stamp, now});
        }
    }
    // Reached, for example, by an update whose values hold nothing but an id.
    if (record.isEmpty())
        throw PortalWriteError(QStringLiteral("Nothing to write."));
    co_return record;
}

QCoro::Task<qint64> PortalWrites::insert(QString section, Json values)
{
    // Looked up here for the table name that the write needs; prepare finds the section again for
    // its own checks.
    const auto s = sectionByName(section);
    if (!s)
        throw PortalWriteError(QStringLiteral("There is no section called ") + quoted(section) + QLatin1Char('.'));
    const PreparedRecord record = co_await prepare(section, values, true);
    co_return co_await ops::insertRecord(AppDb::instance(), s->table, record);
}

QCoro::Task<int> PortalWrites::update(QString section, qint64 id, Json values)
{
    const auto s = sectionByName(section);
    if (!s)
        throw PortalWriteError(QStringLiteral("There is no section called ") + quoted(section) + QLatin1Char('.'));
    // With false, required fields may be left out and no stamps are added, so only the given
    // columns reach the update.
    const PreparedRecord record = co_await prepare(section, values, false);
    co_return co_await ops::updateRecord(AppDb::instance(), s->table, id, record);
}

} // namespace vexo
