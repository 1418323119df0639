#include "core/ops/section_ops.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"

namespace vexo {

QCoro::Task<SectionRule> ops::sectionRule(AppDb &db, PortalSection section)
{
    if (section == PortalSection::dashboard)
        co_return SectionRule{};
    using namespace shell_settings;
    SectionRule rule;
    rule.enabled = co_await settings::get(ruleEnabled(section));
    rule.from = parseDayTime(co_await settings::get(ruleFrom(section)));
    rule.to = parseDayTime(co_await settings::get(ruleTo(section)));
    co_return rule;
}

QCoro::Task<> ops::saveSectionRule(AppDb &db, PortalSection section, SectionRule rule)
{
    using namespace shell_settings;
    co_await settings::set(ruleEnabled(section), rule.enabled);
    co_await settings::set(ruleFrom(section), formatDayTime(rule.from));
    co_await settings::set(ruleTo(section), formatDayTime(rule.to));
}

} // namespace vexo
