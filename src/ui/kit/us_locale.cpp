#include "ui/kit/us_locale.h"

#include <QLocale>

namespace vexo {

const QLocale &usLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

} // namespace vexo
