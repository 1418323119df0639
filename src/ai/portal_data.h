// The 19 data sections through which the assistant sees the database: for each, its table, the
// column that names a row, the columns a draft may set and must carry, the app section that
// shows it and the columns the free-text search looks at. Every listing the assistant makes
// follows the order of `dataSections()`.
#pragma once

#include "core/records/sections.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexo {

struct DataSection {
    QString name;  // as the model writes it; lower case
    QString table; // the database table
    QString titleColumn;
    QStringList writable; // in this order
    QStringList required; // possibly empty
    PortalSection screen;
    QStringList search;
};

const QList<DataSection> &dataSections();
// The section for a name, a table name or one of the 32 alias words; trimmed, any case.
std::optional<DataSection> sectionByName(const QString &text);
// "todos, notes, projects, …, journal, builds, focus_sessions"
const QString &sectionNameList();

// The tables the assistant's read-only queries may read: those of the 19 sections and
// fin_profiles, which fin_entries.profileId points at.
const QStringList &readableTables();

// The first `length` UTF-16 units of `text`, one fewer when the cut would split a surrogate pair.
QString cutText(const QString &text, qsizetype length);
// `text` cut to `length` units with "…" appended when it is longer; whole otherwise.
QString ellipsize(const QString &text, qsizetype length);

} // namespace vexo
