#include "core/ops/section_ops.h"

#include "core/app_db.h"
#include "core/settings/shell_settings.h"

namespace vexo {

QCoro::Task<SectionRule> ops::sectionRule(AppDb &db, PortalSection section)
{
    if (section == PortalSection::dashboard)
        co_return SectionRule{};
    using namespace shell_settings;
    SectionRule rule;
    rule.enabled =
        (co_await db.getSetting(ruleKey(section, kRuleEnabled))).value_or(QString()) != QLatin1String("false");
    rule.from = parseDayTime((co_await db.getSetting(ruleKey(section, kRuleFrom))).value_or(QString()));
    rule.to = parseDayTime((co_await db.getSetting(ruleKey(section, kRuleTo))).value_or(QString()));
    co_return rule;
}

QCoro::Task<> ops::saveSectionRule(AppDb &db, PortalSection section, SectionRule rule)
{
    using namespace shell_settings;
    co_await db.setSetting(ruleKey(section, kRuleEnabled),
                           rule.enabled ? QStringLiteral("true") : QStringLiteral("false"));
    co_await db.setSetting(ruleKey(section, kRuleFrom), formatDayTime(rule.from));
    co_await db.setSetting(ruleKey(section, kRuleTo), formatDayTime(rule.to));
}

} // namespace vexo
