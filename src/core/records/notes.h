// A note: free text whose first line is its title, with image references. Attachments have no
// record type: they travel as row maps (see note_ops.h).
#pragma once

#include "core/clock.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace vexo {

struct Note {
    std::optional<qint64> id;
    QString text;
    std::optional<qint64> projectId;
    bool pinned = false;
    QString folder;
    QStringList images;
    QDateTime updatedAt = Clock::current();

    QString title() const; // first line, trimmed; "Note" when blank
    QString body() const;  // everything after the first line break, trimmed

    QVariantMap toRow() const;
    // Throws RowError when `text` is not text or `images` is not a JSON array of strings.
    static Note fromRow(const Row &row);
};

} // namespace vexo
