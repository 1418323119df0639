#include "ai/portal_data.h"
#include "core/tables.h"

#include <QHash>

namespace vexo {

const QList<DataSection> &dataSections()
{
    static const QList<DataSection> list{
        {"todos", // lint: not a table (section name)
         table::kTodos,
         "title",
         {"title", "projectId", "onDashboard", "boardCol", "priority", "dueAt", "completedAt", "recur", "buildId",
          "sortOrder"},
         {"title"},
         PortalSection::dashboard,
         {"title"}},
        {"notes", // lint: not a table (section name)
         table::kNotes,
         "text",
         {"text", "projectId", "pinned", "folder"},
         {"text"},
         PortalSection::dashboard,
         {"text", "folder"}},
        {"projects", // lint: not a table (section name)
         table::kProjects,
         "name",
         {"name", "tagline", "status", "category", "platform", "storeUrl", "repoUrl", "playUrl", "appStoreUrl",
          "websiteUrl", "discordUrl", "localPath", "sortOrder"},
         {"name"},
         PortalSection::projects,
         {"name", "tagline", "platform", "status"}},
        {"events", // lint: not a table (section name)
         table::kEvents,
         "title",
         {"title", "tag", "startAt", "endAt", "allDay", "booked", "location", "notes", // lint: not a table (columns)
          "tickets"},
         {"title", "startAt"},
         PortalSection::events,
         {"title", "location", "notes", "tag"}}, // lint: not a table (columns)
        {"reminders",                            // lint: not a table (section name)
         table::kReminders,
         "title",
         {"title", "projectId", "remindAt", "done", "repeat", "interval", "repeatUnit"},
         {"title", "remindAt"},
         PortalSection::dashboard,
         {"title"}},
        {"inventory", // lint: not a table (section name)
         table::kInventory,
         "name",
         {"name", "category", "price", "boughtFor", "soldFor", "soldAt", "buyUrl",
          "notes", // lint: not a table (columns)
          "ownedFlag"},
         {"name"},
         PortalSection::inventory,
         {"name", "category", "notes"}}, // lint: not a table (columns)
        {"subscriptions",                // lint: not a table (section name)
         table::kSubscriptions,
         "name",
         {"name", "price", "cycle", "category", "status", "startDate", "willNotRenew", "endDate", "url",
          "notes"}, // lint: not a table (columns)
         {"name"},
         PortalSection::subscriptions,
         {"name", "category", "notes"}}, // lint: not a table (columns)
        {"games",
         table::kBacklog,
         "name",
         {"name", "developer", "genre", "hoursPlayed", "lastFinished", "launcher", "platform", "score", "status",
          "summary"},
         {"name"},
         PortalSection::backlog,
         {"name", "developer", "genre", "summary"}},
        {"media", // lint: not a table (section name)
         table::kMedia,
         "name",
         {"name", "type", "genre", "platform", "rating", "status", "yearWatched",
          "notes", // lint: not a table (columns)
          "currentSeason", "totalSeasons"},
         {"name"},
         PortalSection::backlog,
         {"name", "genre", "notes"}}, // lint: not a table (columns)
        {"books",                     // lint: not a table (section name)
         table::kBooks,
         "title",
         {"title", "author", "status", "pages", "pagesRead", "rating", "notes", // lint: not a table (columns)
          "startedAt", "finishedAt", "formats"},
         {"title"},
         PortalSection::backlog,
         {"title", "author", "notes"}}, // lint: not a table (columns)
        {"goals",                       // lint: not a table (section name)
         table::kGoals,
         "title",
         {"title", "why", "period", "year", "quarter", "status", "projectId", "habitId", "completedAt"},
         {"title"},
         PortalSection::goals,
         {"title", "why"}},
        {"milestones",
         table::kGoalMilestones,
         "title",
         {"goalId", "title", "done", "dueDate", "sortOrder"},
         {"goalId", "title"},
         PortalSection::goals,
         {"title"}},
        {"habits", // lint: not a table (section name)
         table::kHabits,
         "name",
         {"name", "schedule"},
         {"name"},
         PortalSection::habits,
         {"name"}}, // lint: not a table (section name)
        {"finances",
         table::kFinEntries,
         "title",
         {"title", "kind", "category", "amount", "date", "notes", "recurring", // lint: not a table (columns)
          "profileId"},
         {"title", "amount"},
         PortalSection::finances,
         {"title", "category", "notes"}}, // lint: not a table (columns)
        {"debts",                         // lint: not a table (section name)
         table::kDebts,
         "name",
         {"name", "kind", "original", "remaining", "rate", "monthlyPayment", "notes"}, // lint: not a table (columns)
         {"name"},
         PortalSection::finances,
         {"name", "notes"}}, // lint: not a table (columns)
        {"recipes",          // lint: not a table (section name)
         table::kRecipes,
         "title",
         {"title", "category", "servings", "minutes", "ingredients", "steps", "favorite"},
         {"title"},
         PortalSection::cooking,
         {"title", "category", "ingredients", "steps"}},
        {"journal", // lint: not a table (section name)
         table::kJournal,
         "text",
         {"day", "mood", "text"},
         {"day", "text"},
         PortalSection::journal,
         {"text"}}, // lint: not a table (section name)
        {"builds",  // lint: not a table (section name)
         table::kBuilds,
         "version",
         {"projectId", "version", "buildNumber", "platform", "changelog", "released", "releasedAt"},
         {"projectId", "version"},
         PortalSection::projects,
         {"version", "changelog", "platform"}},
        {"focus_sessions", // lint: not a table (section name)
         table::kFocusSessions,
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
        {"todo", "todos"},                 // lint: not a table (section aliases)
        {"task", "todos"},                 // lint: not a table (section aliases)
        {"tasks", "todos"},                // lint: not a table (section aliases)
        {"note", "notes"},                 // lint: not a table (section aliases)
        {"project", "projects"},           // lint: not a table (section aliases)
        {"event", "events"},               // lint: not a table (section aliases)
        {"calendar", "events"},            // lint: not a table (section aliases)
        {"reminder", "reminders"},         // lint: not a table (section aliases)
        {"item", "inventory"},             // lint: not a table (section aliases)
        {"items", "inventory"},            // lint: not a table (section aliases)
        {"subscription", "subscriptions"}, // lint: not a table (section aliases)
        {"game", "games"},
        {"backlog", "games"}, // lint: not a table (section aliases)
        {"movie", "media"},   // lint: not a table (section aliases)
        {"movies", "media"},  // lint: not a table (section aliases)
        {"series", "media"},  // lint: not a table (section aliases)
        {"show", "media"},    // lint: not a table (section aliases)
        {"shows", "media"},   // lint: not a table (section aliases)
        {"book", "books"},    // lint: not a table (section aliases)
        {"goal", "goals"},    // lint: not a table (section aliases)
        {"milestone", "milestones"},
        {"habit", "habits"}, // lint: not a table (section aliases)
        {"finance", "finances"},
        {"expense", "finances"},
        {"expenses", "finances"},
        {"income", "finances"},
        {"transaction", "finances"},
        {"transactions", "finances"},
        {"debt", "debts"},           // lint: not a table (section aliases)
        {"recipe", "recipes"},       // lint: not a table (section aliases)
        {"cooking", "recipes"},      // lint: not a table (section aliases)
        {"focus", "focus_sessions"}, // lint: not a table (section aliases)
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
        t << table::kFinProfiles;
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
