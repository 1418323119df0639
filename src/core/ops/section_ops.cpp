#include "core/ops/section_ops.h"

#include "core/app_db.h"
#include "core/ops/settings_ops.h"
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
    QList<std::pair<QString, QString>> values{
        {ruleKey(section, kRuleEnabled), rule.enabled ? QStringLiteral("true") : QStringLiteral("false")},
        {ruleKey(section, kRuleFrom), formatDayTime(rule.from)},
        {ruleKey(section, kRuleTo), formatDayTime(rule.to)}};
    co_await ops::saveSettings(db, std::move(values));
}

} // namespace vexo
