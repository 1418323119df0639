/*
 * Turns stored texts into typed values and back, and reads, writes and deletes rows of the
 * settings table. A read returns only the keys that have a value, and decoding turns an absent one
 * into the handle's default. Keys pass the registry's check before the SQL runs; a write or delete
 * names its change afterwards.
 */
#include "core/settings/setting.h"

#include "core/records/finance_rules.h"
#include "core/settings/registry.h"
#include "core/settings/setting_store.h"
#include "core/store_changes.h"
#include "core/table_recording.h"

#include <QLocale>
#include <cmath>

namespace vexo::settings {

bool Codec<bool>::decode(const std::optional<QString> &stored, bool fallback, const Switch &form)
{
    if (!stored)
        return fallback;
    if (form.onDecides)
        return *stored == QLatin1StringView(form.on);
    // Without an off text, every stored text is on, even an empty one. The match is exact: under
    // kUnlessFalse, "False" still reads as on.
    return !form.off || *stored != QLatin1StringView(form.off);
}

QString Codec<bool>::encode(bool value, const Switch &form)
{
    // A mark is only ever set: clearing one leaves the empty text, which reads as no mark only
    // where the form says so.
    return QString::fromLatin1(value ? form.on : form.off);
}

QString Codec<QString>::decode(const std::optional<QString> &stored, const char *fallback, Text form)
{
    // Trimming only decides whether the text is blank; a text with content comes back with its
    // outer spaces.
    if (!stored || (form.blankIsDefault && stored->trimmed().isEmpty()))
        return QString::fromLatin1(fallback);
    return *stored;
}

int Codec<int>::decode(const std::optional<QString> &stored, int fallback, NoForm)
{
    if (!stored)
        return fallback;
    bool ok = false;
    const int v = stored->trimmed().toInt(&ok);
    // " 7 " gives 7, while "7.5" or a number outside int's range fails to parse and gives the
    // fallback.
    return ok ? v : fallback;
}

QString Codec<int>::encode(int value, NoForm) { return QString::number(value); }

double Codec<double>::decode(const std::optional<QString> &stored, double fallback, NoForm)
{
    if (!stored)
        return fallback;
    bool ok = false;
    const double v = QLocale::c().toDouble(stored->trimmed(), &ok);
    // "inf" and "nan" can parse successfully, so ok alone would let a value that is not finite
    // through.
    return ok && std::isfinite(v) ? v : fallback;
}

// As the money figures have always been stored: the shortest text, whole numbers with ".0".
QString Codec<double>::encode(double value, NoForm) { return finShortestText(value); }

std::optional<QString> Stored::text(const QString &key) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.cend())
        return std::nullopt;
    return *it;
}

Stored getAll(Sql &sql, const QStringList &keys)
{
    QHash<QString, QString> texts;
    QVariantList args;
    QStringList marks;
    for (const QString &key : keys) {
        checkKey(key);
        args << key;
        marks << QStringLiteral("?");
    }
    if (args.isEmpty())
        return {};
    const NamedSettingsRead named([&] {
        QStringList changes;
        for (const QString &key : keys)
            changes << changeOf(key);
        return changes;
    });
    for (const Row &r :
         sql.query(QStringLiteral("SELECT key, value FROM settings WHERE key IN (%1)").arg(marks.join(u',')), args))
        if (const auto v = r.optText(u"value")) // a null value (from a peer or an import) is no value
            texts.insert(r.text(u"key"), *v);
    return Stored(std::move(texts));
}

void storeText(Sql &sql, const QString &key, const QString &text)
{
    checkKey(key);
    sql.exec(QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"), {key, text});
    noteSettingWritten(key);
}

void erase(Sql &sql, const QString &key)
{
    checkKey(key);
    sql.exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
    // The change is named even when no row was there to delete.
    noteSettingWritten(key);
}

// The list is taken by value because a coroutine can outlive its caller's argument, and the job's
// lambda holds its own copy for the same reason.
QCoro::Task<Stored> getAll(QStringList keys)
{
    auto job = AppDb::instance().run([keys](Sql &sql) { return getAll(sql, keys); });
    co_return co_await job;
}

} // namespace vexo::settings
