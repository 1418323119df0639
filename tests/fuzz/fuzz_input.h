// What every fuzz target shares: stored text arrives from SQLite as UTF-8 bytes, possibly
// invalid, so each target decodes the input the way a row read does.
#pragma once

#include "core/clock.h"
#include "core/sqlite.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vexo::fuzz {

inline QString storedText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A stored row for a record's fromRow: one input line per column, in the order given, so that
// seeds stay readable. A line's first character picks the value's type, as a row synced or
// imported from elsewhere may hold any type in any column:
//   "#12" integer, "%2.5" real, "~" null, "=text" text, anything else text as it stands.
// Columns without a line take their value from `rest`, or are absent from the row.
inline vexo::Row storedRow(const QStringList &columns, const QString &text, QVariantMap rest = {})
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVariantMap &map = rest;
    for (qsizetype i = 0; i < columns.size() && i < lines.size(); ++i) {
        const QString &l = lines[i];
        QVariant v;
        if (l.startsWith(QLatin1Char('#')))
            v = l.mid(1).toLongLong();
        else if (l.startsWith(QLatin1Char('%')))
            v = l.mid(1).toDouble();
        else if (l == QLatin1String("~"))
            v = QVariant();
        else if (l.startsWith(QLatin1Char('=')))
            v = l.mid(1);
        else
            v = l;
        map.insert(columns[i], v);
    }
    return vexo::Row::fromMap(map);
}

// Time rules run against one fixed moment, so that a finding repeats.
inline QDateTime fixedNow()
{
    static const QDateTime at = [] {
        const QDateTime t(QDate(2026, 3, 9), QTime(10, 30));
        vexo::Clock::set(std::make_shared<vexo::FixedClock>(t));
        return t;
    }();
    return at;
}

// A broken invariant is a finding like a crash: print what failed and abort so that libFuzzer
// keeps the input.
[[noreturn]] inline void fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "invariant broken: %s\ninput: %s\n", what, input.toUtf8().constData());
    std::abort();
}

} // namespace vexo::fuzz

#define FUZZ_CHECK(cond, input)                                                                                        \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::vexo::fuzz::fail(#cond, input);                                                                          \
    } while (0)
