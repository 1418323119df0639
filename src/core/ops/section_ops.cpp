/*
 * Maps a section's rule to three settings, an on/off value and two times of day kept as text, and
 * back.
 */
#include "core/ops/section_ops.h"

#include "core/app_db.h"
#include "core/ops/settings_ops.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"

namespace vexo {

QCoro::Task<SectionRule> ops::sectionRule(AppDb &db, PortalSection section)
{
    // The dashboard has no stored rule to read and gets the default one.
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
    // All three values go to saveSettings in one call. formatDayTime must write what parseDayTime
    // reads above, or a saved time would not come back.
    QList<std::pair<QString, QString>> values{settings::row(ruleEnabled(section), rule.enabled),
                                              settings::row(ruleFrom(section), formatDayTime(rule.from)),
                                              settings::row(ruleTo(section), formatDayTime(rule.to))};
    co_await ops::saveSettings(db, std::move(values));
}

} // namespace vexo
