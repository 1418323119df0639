/*
 * Formats dates through one US English locale, built on first use and then shared.
 */
#include "ui/kit/us_locale.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace vexo {

const QLocale &usLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString dayText(const QDate &day) { return usLocale().toString(day, QStringLiteral("d MMM yyyy")); }

} // namespace vexo
