#include "ai/portal_data.h"

#include <QHash>

namespace vexo {

const QList<DataSection> &dataSections()
{
    static const QList<DataSection> list{
        {"todos",
         "todos",
         "title",
         {"title", "projectId", "onDashboard", "boardCol", "priority", "dueAt", "completedAt", "recur", "buildId",
          "sortOrder"},
         {"title"},
         PortalSection::dashboard,
         {"title"}},
        {"notes",
         "notes",
         "text",
         {"text", "projectId", "pinned", "folder"},
         {"text"},
         PortalSection::dashboard,
         {"text", "folder"}},
        {"projects",
         "projects",
         "name",
         {"name", "tagline", "status", "category", "platform", "storeUrl", "repoUrl", "playUrl", "appStoreUrl",
          "websiteUrl", "discordUrl", "localPath", "sortOrder"},
         {"name"},
         PortalSection::projects,
         {"name", "tagline", "platform", "status"}},
        {"events",
         "events",
         "title",
         {"title", "tag", "startAt", "endAt", "allDay", "booked", "location", "notes", "tickets"},
         {"title", "startAt"},
         PortalSection::events,
         {"title", "location", "notes", "tag"}},
        {"reminders",
         "reminders",
         "title",
         {"title", "projectId", "remindAt", "done", "repeat", "interval", "repeatUnit"},
         {"title", "remindAt"},
         PortalSection::dashboard,
         {"title"}},
        {"inventory",
         "inventory",
         "name",
         {"name", "category", "price", "boughtFor", "soldFor", "soldAt", "buyUrl", "notes", "ownedFlag"},
         {"name"},
         PortalSection::inventory,
         {"name", "category", "notes"}},
        {"subscriptions",
         "subscriptions",
         "name",
         {"name", "price", "cycle", "category", "status", "startDate", "willNotRenew", "endDate", "url", "notes"},
         {"name"},
         PortalSection::subscriptions,
         {"name", "category", "notes"}},
        {"games",
         "backlog",
         "name",
         {"name", "developer", "genre", "hoursPlayed", "lastFinished", "launcher", "platform", "score", "status",
          "summary"},
         {"name"},
         PortalSection::backlog,
         {"name", "developer", "genre", "summary"}},
        {"media",
         "media",
         "name",
         {"name", "type", "genre", "platform", "rating", "status", "yearWatched", "notes", "currentSeason",
          "totalSeasons"},
         {"name"},
         PortalSection::backlog,
         {"name", "genre", "notes"}},
        {"books",
         "books",
         "title",
         {"title", "author", "status", "pages", "pagesRead", "rating", "notes", "startedAt", "finishedAt", "formats"},
         {"title"},
         PortalSection::backlog,
         {"title", "author", "notes"}},
        {"goals",
         "goals",
         "title",
         {"title", "why", "period", "year", "quarter", "status", "projectId", "habitId", "completedAt"},
         {"title"},
         PortalSection::goals,
         {"title", "why"}},
        {"milestones",
         "goal_milestones",
         "title",
         {"goalId", "title", "done", "dueDate", "sortOrder"},
         {"goalId", "title"},
         PortalSection::goals,
         {"title"}},
        {"habits", "habits", "name", {"name", "schedule"}, {"name"}, PortalSection::habits, {"name"}},
        {"finances",
         "fin_entries",
         "title",
         {"title", "kind", "category", "amount", "date", "notes", "recurring", "profileId"},
         {"title", "amount"},
         PortalSection::finances,
         {"title", "category", "notes"}},
        {"debts",
         "debts",
         "name",
         {"name", "kind", "original", "remaining", "rate", "monthlyPayment", "notes"},
         {"name"},
         PortalSection::finances,
         {"name", "notes"}},
        {"recipes",
         "recipes",
         "title",
         {"title", "category", "servings", "minutes", "ingredients", "steps", "favorite"},
         {"title"},
         PortalSection::cooking,
         {"title", "category", "ingredients", "steps"}},
        {"journal", "journal", "text", {"day", "mood", "text"}, {"day", "text"}, PortalSection::journal, {"text"}},
        {"builds",
         "builds",
         "version",
         {"projectId", "version", "buildNumber", "platform", "changelog", "released", "releasedAt"},
         {"projectId", "version"},
         PortalSection::projects,
         {"version", "changelog", "platform"}},
        {"focus_sessions",
         "focus_sessions",
         "label",
         {"startedAt", "minutes", "projectId", "todoId", "label"},
         {},
         PortalSection::focus,
         {"label"}},
    };
    return list;
}

namespace {
const QHash<QString, QString> &sectionAliases()
{
    static const QHash<QString, QString> map{
        {"todo", "todos"},
        {"task", "todos"},
        {"tasks", "todos"},
        {"note", "notes"},
        {"project", "projects"},
        {"event", "events"},
        {"calendar", "events"},
        {"reminder", "reminders"},
        {"item", "inventory"},
        {"items", "inventory"},
        {"subscription", "subscriptions"},
        {"game", "games"},
        {"backlog", "games"},
        {"movie", "media"},
        {"movies", "media"},
        {"series", "media"},
        {"show", "media"},
        {"shows", "media"},
        {"book", "books"},
        {"goal", "goals"},
        {"milestone", "milestones"},
        {"habit", "habits"},
        {"finance", "finances"},
        {"expense", "finances"},
        {"expenses", "finances"},
        {"income", "finances"},
        {"transaction", "finances"},
        {"transactions", "finances"},
        {"debt", "debts"},
        {"recipe", "recipes"},
        {"cooking", "recipes"},
        {"focus", "focus_sessions"},
    };
    return map;
}
} // namespace

std::optional<DataSection> sectionByName(const QString &text)
{
    const QString key = text.trimmed().toLower();
    for (const DataSection &s : dataSections())
        if (s.name == key || s.table.toLower() == key)
            return s;
    const auto it = sectionAliases().constFind(key);
    if (it != sectionAliases().cend())
        for (const DataSection &s : dataSections())
            if (s.name == it.value())
                return s;
    return std::nullopt;
}

const QString &sectionNameList()
{
    static const QString text = [] {
        QStringList names;
        for (const DataSection &s : dataSections())
            names << s.name;
        return names.join(QStringLiteral(", "));
    }();
    return text;
}

const QStringList &readableTables()
{
    static const QStringList tables = [] {
        QStringList t;
        for (const DataSection &s : dataSections())
            t << s.table;
        t << QStringLiteral("fin_profiles");
        return t;
    }();
    return tables;
}

QString cutText(const QString &text, qsizetype length)
{
    if (length <= 0)
        return {};
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString ellipsize(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return cutText(text, length) + QChar(0x2026);
}

} // namespace vexo
