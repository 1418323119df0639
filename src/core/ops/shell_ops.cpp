#include "core/ops/shell_ops.h"

#include "core/app_db.h"
#include "core/settings/shell_settings.h"

namespace vexo {

QCoro::Task<QHash<PortalSection, SectionRule>> ops::sectionRules(AppDb &db)
{
    using namespace shell_settings;
    QVariantList keys;
    for (PortalSection s : allSections())
        for (const char *part : kRuleParts)
            keys << ruleKey(s, part);
    auto job = db.run([keys](Sql &sql) {
        QStringList marks;
        for (qsizetype i = 0; i < keys.size(); ++i)
            marks << QStringLiteral("?");
        QHash<QString, QString> values;
        for (const Row &r :
             sql.query(QStringLiteral("SELECT key, value FROM settings WHERE key IN (%1)").arg(marks.join(u',')), keys))
            if (const auto v = r.optText(u"value")) // a null value (from a peer or an import) is no value
                values.insert(r.text(u"key"), *v);
        return values;
    });
    const QHash<QString, QString> values = co_await job;
    QHash<PortalSection, SectionRule> rules;
    for (PortalSection s : allSections()) {
        SectionRule rule;
        if (s != PortalSection::dashboard) {
            rule.enabled = values.value(ruleKey(s, kRuleEnabled)) != QLatin1String("false");
            rule.from = parseDayTime(values.value(ruleKey(s, kRuleFrom)));
            rule.to = parseDayTime(values.value(ruleKey(s, kRuleTo)));
        }
        rules.insert(s, rule);
    }
    co_return rules;
}

QCoro::Task<bool> ops::hasAnyProject(AppDb &db)
{
    auto job = db.run(
        [](Sql &sql) { return sql.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM projects)")).toInt() == 1; });
    co_return co_await job;
}

} // namespace vexo
