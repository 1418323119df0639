// The refusal texts of the sync ops and the merge's constant tables.
#include "core/ops/sync_ops.h"

namespace vexo {

QString ops::notAnExportFileMessage() { return QStringLiteral("Not a VeXo Portal export file."); }
QString ops::notAnExportMessage() { return QStringLiteral("Not a VeXo Portal export."); }
QString ops::newerVersionMessage()
{
    return QStringLiteral("This file comes from a newer version of VeXo Portal \u2014 update this copy first.");
}

QString ops::malformedMessage(const QString &refusal, const QString &table)
{
    QString base = refusal;
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return QStringLiteral("%1: \"%2\" is not a list of records.").arg(base, table);
}

const QStringList &ops::parentTables()
{
    static const QStringList t = {
        QStringLiteral("projects"),     QStringLiteral("exercises"), QStringLiteral("habits"),
        QStringLiteral("builds"),       QStringLiteral("goals"),     QStringLiteral("todos"),
        QStringLiteral("fin_profiles"),
    };
    return t;
}

const QList<ops::Link> &ops::foreignKeyMap()
{
    auto l = [](const char *t, const char *c, const char *p, bool nullable) {
        return Link{QString::fromLatin1(t), QString::fromLatin1(c), QString::fromLatin1(p), nullable};
    };
    static const QList<Link> links = {
        l("todos", "projectId", "projects", false),
        l("todos", "buildId", "builds", true),
        l("notes", "projectId", "projects", false),
        l("reminders", "projectId", "projects", false),
        l("builds", "projectId", "projects", false),
        l("project_files", "projectId", "projects", false),
        l("routine_items", "exerciseId", "exercises", false),
        l("exercise_log", "exerciseId", "exercises", false),
        l("habit_log", "habitId", "habits", false),
        l("goals", "projectId", "projects", true),
        l("goals", "habitId", "habits", true),
        l("goal_milestones", "goalId", "goals", false),
        l("focus_sessions", "projectId", "projects", true),
        l("focus_sessions", "todoId", "todos", true),
        l("fin_entries", "profileId", "fin_profiles", true),
        l("meetings", "projectId", "projects", false),
    };
    return links;
}

const QList<ops::Link> &ops::extraLinks()
{
    static const QList<Link> links = {
        {QStringLiteral("set_log"), QStringLiteral("exerciseId"), QStringLiteral("exercises"), false},
    };
    return links;
}

QString ops::ownerTableOf(const QString &entityType)
{
    if (entityType == QLatin1String("fin_entry"))
        return QStringLiteral("fin_entries");
    if (entityType == QLatin1String("inventory"))
        return QStringLiteral("inventory");
    if (entityType == QLatin1String("project"))
        return QStringLiteral("projects");
    return {};
}

const QStringList &ops::attachmentOwnerTypes()
{
    static const QStringList types{QStringLiteral("project"), QStringLiteral("inventory"), QStringLiteral("fin_entry")};
    return types;
}

} // namespace vexo
