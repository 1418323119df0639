// Writes of a record of any data section from the column values the model proposed: `prepare`
// turns them into the exact columns to store and refuses, with one sentence the model can act
// on, a section, project or field that does not exist, a missing required field and a value that
// the section's screens could not read back (a date that is no date, text in a number column, a
// list of the wrong shape). The dispatcher prepares a draft when the model makes it; approval
// prepares it again and inserts or updates, which advances the store's change counters like any
// other data write.
#pragma once

#include "ai/ai_types.h"
#include "core/ops/assistant_ops.h"

#include <QString>
#include <QVariant>
#include <exception>
#include <qcoro/qcorotask.h>

namespace vexo {

// A draft that cannot be written; `message` is one sentence for the model or the user.
class PortalWriteError : public std::exception {
public:
    explicit PortalWriteError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Column name and stored value, in the order of the values given, then the time stamps.
using PreparedRecord = ops::ColumnValues;

class PortalWrites {
public:
    // `values` is a JSON object (anything else counts as an empty one). Throws PortalWriteError.
    static QCoro::Task<PreparedRecord> prepare(QString section, Json values, bool creating = true);
    // The new row's id.
    static QCoro::Task<qint64> insert(QString section, Json values);
    // The number of rows changed: 0 when no row of the section has that id.
    static QCoro::Task<int> update(QString section, qint64 id, Json values);

    // The stored form of one value: a boolean as 1 or 0, a list or map as its JSON text, every
    // other value unchanged.
    static QVariant _coerce(const Json &value);
    // The stored form of a value for one column: as _coerce, except that a list for
    // books.formats is stored as that column's comma-separated names.
    static QVariant storedValue(const QString &table, const QString &column, const Json &value);
    // The value as the review card shows it: the text of what is stored.
    static QString shownValue(const QString &table, const QString &column, const Json &value);
};

} // namespace vexo
