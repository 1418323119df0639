#include "core/ops/section_ops.h"

#include "core/app_db.h"

namespace vexo {

QCoro::Task<SectionRule> SectionOps::sectionRule(PortalSection section)
{
    if (section == PortalSection::dashboard)
        co_return SectionRule{};
    AppDb &db = static_cast<AppDb &>(*this);
    const QString n = sectionName(section);
    SectionRule rule;
    rule.enabled =
        (co_await db.getSetting(n + QStringLiteral("_enabled"))).value_or(QString()) != QLatin1String("false");
    rule.from = parseDayTime((co_await db.getSetting(n + QStringLiteral("_from"))).value_or(QString()));
    rule.to = parseDayTime((co_await db.getSetting(n + QStringLiteral("_to"))).value_or(QString()));
    co_return rule;
}

QCoro::Task<> SectionOps::saveSectionRule(PortalSection section, SectionRule rule)
{
    AppDb &db = static_cast<AppDb &>(*this);
    const QString n = sectionName(section);
    co_await db.setSetting(n + QStringLiteral("_enabled"),
                           rule.enabled ? QStringLiteral("true") : QStringLiteral("false"));
    co_await db.setSetting(n + QStringLiteral("_from"), formatDayTime(rule.from));
    co_await db.setSetting(n + QStringLiteral("_to"), formatDayTime(rule.to));
}

} // namespace vexo
