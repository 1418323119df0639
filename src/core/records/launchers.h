// Shortcuts to programs, games and links, and the entries of the editable vocabularies (tags).
#pragma once

#include "core/sqlite.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace vexo {

struct Launcher {
    static constexpr qint64 kDefaultColor = 0xFF9D4EDDLL; // the accent
    std::optional<qint64> id;
    QString name;
    QString target; // a program path, "shell:…" or an address with "://"
    qint64 colorValue = kDefaultColor;
    QString imagePath;
    QString source = QStringLiteral("manual"); // or the game scan that made it: steam, epic, xbox, folder
    QString appId;

    QVariantMap toRow() const;
    static Launcher fromRow(const Row &r);
    bool operator==(const Launcher &) const = default;
};

struct Tag {
    static constexpr qint64 kDefaultColor = 0xFF9D4EDDLL;
    std::optional<qint64> id; // none for an entry offered from values in use
    QString kind;
    QString value; // what records store
    QString label; // what is shown
    qint64 colorValue = kDefaultColor;
    int sortOrder = 0;
    bool builtIn = false;

    QVariantMap toRow() const;
    static Tag fromRow(const Row &r);
    bool operator==(const Tag &) const = default;
};

} // namespace vexo
