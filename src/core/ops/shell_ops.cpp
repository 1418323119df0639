/*
 * Each function gets its answer from a single store job. The section rules are fetched as one flat
 * list of keys, then assembled into a rule per section after the await, outside that job.
 */
#include "core/ops/shell_ops.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"

namespace vexo {

QCoro::Task<QHash<PortalSection, SectionRule>> ops::sectionRules(AppDb &db)
{
    using namespace shell_settings;
    QStringList keys;
    for (PortalSection s : allSections())
        for (const char *part : kRuleParts)
            keys << ruleKey(s, part);
    auto job = db.run([keys](Sql &sql) { return settings::getAll(sql, keys); });
    const settings::Stored values = co_await job;
    QHash<PortalSection, SectionRule> rules;
    for (PortalSection s : allSections()) {
        SectionRule rule;
        // The dashboard's keys were requested above like the others, but its values are ignored
        // here.
        if (s != PortalSection::dashboard) {
            rule.enabled = values.get(ruleEnabled(s));
            rule.from = parseDayTime(values.get(ruleFrom(s)));
            rule.to = parseDayTime(values.get(ruleTo(s)));
        }
        rules.insert(s, rule);
    }
    co_return rules;
}

QCoro::Task<bool> ops::hasAnyProject(AppDb &db)
{
    // EXISTS yields 1 or 0 and stops at the first row, so the cost doesn't grow with the table.
    auto job = db.run(
        [](Sql &sql) { return sql.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM projects)")).toInt() == 1; });
    co_return co_await job;
}

} // namespace vexo
