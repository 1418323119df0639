// The refusal texts of the sync ops and the merge's constant tables.
#include "core/ops/sync_ops.h"
#include "core/tables.h"

namespace vexo {

QString ops::notAnExportFileMessage() { return QStringLiteral("Not a VeXo Portal export file."); }
QString ops::notAnExportMessage() { return QStringLiteral("Not a VeXo Portal export."); }
QString ops::newerVersionMessage()
{
    return QStringLiteral("This file comes from a newer version of VeXo Portal \u2014 update this copy first.");
}

// The refusal's final full stop is dropped so the sentence can run on after a colon: "Not a VeXo
// Portal export." with table "x" gives: Not a VeXo Portal export: "x" is not a list of records.
// Both texts go into one arg call, so a "%1" inside a table name taken from the document stays as
// it is.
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
        table::kProjects, table::kExercises, table::kHabits,      table::kBuilds,
        table::kGoals,    table::kTodos,     table::kFinProfiles,
    };
    return t;
}

const QList<ops::Link> &ops::foreignKeyMap()
{
    auto l = [](const QString &t, const char *c, const QString &p, bool nullable) {
        return Link{t, QString::fromLatin1(c), p, nullable};
    };
    static const QList<Link> links = {
        l(table::kTodos, "projectId", table::kProjects, false),
        l(table::kTodos, "buildId", table::kBuilds, true),
        l(table::kNotes, "projectId", table::kProjects, false),
        l(table::kReminders, "projectId", table::kProjects, false),
        l(table::kBuilds, "projectId", table::kProjects, false),
        l(table::kProjectFiles, "projectId", table::kProjects, false),
        l(table::kRoutineItems, "exerciseId", table::kExercises, false),
        l(table::kExerciseLog, "exerciseId", table::kExercises, false),
        l(table::kHabitLog, "habitId", table::kHabits, false),
        l(table::kGoals, "projectId", table::kProjects, true),
        l(table::kGoals, "habitId", table::kHabits, true),
        l(table::kGoalMilestones, "goalId", table::kGoals, false),
        l(table::kFocusSessions, "projectId", table::kProjects, true),
        l(table::kFocusSessions, "todoId", table::kTodos, true),
        l(table::kFinEntries, "profileId", table::kFinProfiles, true),
        l(table::kMeetings, "projectId", table::kProjects, false),
    };
    return links;
}

const QList<ops::Link> &ops::extraLinks()
{
    static const QList<Link> links = {
        {table::kSetLog, QStringLiteral("exerciseId"), table::kExercises, false},
    };
    return links;
}

// Must know the same entity types as attachmentOwnerTypes, so a new type has to be added in both
// places.
QString ops::ownerTableOf(const QString &entityType)
{
    if (entityType == QLatin1String("fin_entry"))
        return table::kFinEntries;
    if (entityType == QLatin1String("inventory")) // lint: not a table (attachment entity type)
        return table::kInventory;
    if (entityType == QLatin1String("project"))
        return table::kProjects;
    return {};
}

const QStringList &ops::attachmentOwnerTypes()
{
    static const QStringList types{QStringLiteral("project"),
                                   QStringLiteral("inventory"), // lint: not a table (attachment entity types)
                                   QStringLiteral("fin_entry")};
    return types;
}

} // namespace vexo
