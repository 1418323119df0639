/*
 * Looks up the label of a muscle key in one fixed table, and turns changelog text into a list of
 * entries and back. Both changelog directions trim the entries and drop blank ones, so text from
 * changelogText reads back as the same entries unless one starts with a bullet or holds a line
 * break.
 */
#include "core/text_lists.h"

namespace vexo {

const QList<QPair<QString, QString>> &muscleLabels()
{
    static const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("chest"), QStringLiteral("Chest")},
        {QStringLiteral("shoulders"), QStringLiteral("Shoulders")},
        {QStringLiteral("biceps"), QStringLiteral("Biceps")},
        {QStringLiteral("triceps"), QStringLiteral("Triceps")},
        {QStringLiteral("forearms"), QStringLiteral("Forearms")},
        {QStringLiteral("abs"), QStringLiteral("Abs")},
        {QStringLiteral("obliques"), QStringLiteral("Obliques")},
        {QStringLiteral("back"), QStringLiteral("Back")},
        {QStringLiteral("traps"), QStringLiteral("Traps")},
        {QStringLiteral("lowerback"), QStringLiteral("Lower back")},
        {QStringLiteral("quads"), QStringLiteral("Quads")},
        {QStringLiteral("hamstrings"), QStringLiteral("Hamstrings")},
        {QStringLiteral("glutes"), QStringLiteral("Glutes")},
        {QStringLiteral("calves"), QStringLiteral("Calves")},
    };
    return rows;
}

QString muscleLabel(const QString &key)
{
    for (const auto &[k, label] : muscleLabels())
        if (k == key)
            return label;
    // A key the table lacks is its own label; the match is exact, so "Chest" also comes back this
    // way.
    return key;
}

QStringList changelogItems(const QString &text)
{
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('-')) || line.startsWith(QLatin1Char('*')) || line.startsWith(QChar(0x2022))) {
            line = line.mid(1);
        }
        // Trims again for the blank behind the bullet: "- Fix" gives "Fix", and a lone "-" becomes
        // empty and is dropped. Just one bullet goes, so "-- Fix" gives "- Fix".
        line = line.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QString changelogText(const QStringList &entries)
{
    QStringList kept;
    for (const QString &e : entries) {
        const QString t = e.trimmed();
        if (!t.isEmpty())
            kept << t;
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace vexo
