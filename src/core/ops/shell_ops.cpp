#include "core/ops/shell_ops.h"

#include "core/app_db.h"

namespace vexo {

QCoro::Task<QHash<PortalSection, SectionRule>> sectionRules(AppDb &db)
{
    QVariantList keys;
    for (PortalSection s : allSections()) {
        const QString n = sectionName(s);
        keys << n + QStringLiteral("_enabled") << n + QStringLiteral("_from") << n + QStringLiteral("_to");
    }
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
            const QString n = sectionName(s);
            rule.enabled = values.value(n + QStringLiteral("_enabled")) != QLatin1String("false");
            rule.from = parseDayTime(values.value(n + QStringLiteral("_from")));
            rule.to = parseDayTime(values.value(n + QStringLiteral("_to")));
        }
        rules.insert(s, rule);
    }
    co_return rules;
}

QCoro::Task<bool> hasAnyProject(AppDb &db)
{
    auto job = db.run(
        [](Sql &sql) { return sql.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM projects)")).toInt() == 1; });
    co_return co_await job;
}

} // namespace vexo
