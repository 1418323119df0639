/*
 * Reads the projects section's data in one go and turns it into what the cards display.
 * loadProjectsSnapshot gathers the records and prepares the picture keys on another thread;
 * projectsLoader wraps it with the changes that call for a new read. The remaining functions hold
 * no state: they filter a list, look up a category with a fallback, or word a status or count.
 * Lookups return pointers into the list they were given, so they last only as long as that list
 * stays unchanged.
 */
#include "ui/projects/projects_data.h"

#include "core/app_db.h"
#include "core/ops/project_counts.h"
#include "core/ops/project_ops.h"
#include "core/ops/tag_ops.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"
#include "ui/kit/kept_pictures.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace vexo {

// These names are what gets stored as the setting, and parseCardStyle compares against them.
// Renaming one makes a value stored earlier read as the card style.
QString cardStyleName(CardStyle s)
{
    switch (s) {
    case CardStyle::squared:
        return QStringLiteral("squared");
    case CardStyle::card:
        return QStringLiteral("card");
    case CardStyle::spotlight:
        return QStringLiteral("spotlight");
    }
    return QStringLiteral("card");
}

// Goes through cardStyleName so that the two directions cannot disagree. A new style has to be
// added to this list too, or its stored name falls back to card. Case counts: "Squared" also gives
// card.
CardStyle parseCardStyle(const QString &text)
{
    for (CardStyle s : {CardStyle::squared, CardStyle::card, CardStyle::spotlight})
        if (cardStyleName(s) == text)
            return s;
    return CardStyle::card;
}

CardMetrics cardMetrics(CardStyle s)
{
    switch (s) {
    case CardStyle::squared:
        return {178, 186};
    case CardStyle::card:
        return {400, 196};
    case CardStyle::spotlight:
        return {315, 190};
    }
    return {400, 196};
}

int ProjectsSnapshot::liveCount() const
{
    return int(std::count_if(projects.begin(), projects.end(),
                             [](const Project &p) { return p.status == ProjectStatus::live; }));
}

// Returns null for an unknown id. A project that has no id yet matches nothing. The pointer goes
// stale when the snapshot is replaced, so copy the project before waiting on anything.
const Project *ProjectsSnapshot::find(qint64 id) const
{
    for (const Project &p : projects)
        if (p.id == id)
            return &p;
    return nullptr;
}

// The reads run one after another, each awaited before the next starts. Without withStyle the
// style stays unset, which a caller can't tell from a setting that was never stored.
QCoro::Task<ProjectsSnapshot> loadProjectsSnapshot(bool withStyle)
{
    AppDb &db = AppDb::instance();
    ProjectsSnapshot s;
    s.projects = co_await ops::projects(db);
    s.categories = co_await ops::tags(db, QStringLiteral("project_category"));
    s.openCounts = co_await ops::openTodoCounts(db);
    if (withStyle)
        s.style = co_await settings::find(projects::kCardStyle);
    // The job is kept in a local before it is awaited (g++ 12 frees a capturing lambda written in the await twice).
    auto keys = offUiThread([projects = s.projects] {
        QHash<qint64, QString> out;
        for (const Project &p : projects)
            if (p.id)
                out.insert(*p.id, rowPictureKey(p.toRow()));
        return out;
    });
    // The job works on its own copy of the project list, so s is not shared with the other thread.
    // Projects without an id get no key.
    s.rowKeys = co_await std::move(keys);
    co_return s;
}

// Both conditions must hold, and an unset one lets everything through. With platform "ios", a
// project tagged "iOS" passes; a category of "Game" does not match "game".
bool ProjectFilter::passes(const Project &p) const
{
    if (category && p.category != *category)
        return false;
    if (platform) {
        const QString want = platform->toLower();
        const QStringList tags = p.platformTags();
        return std::any_of(tags.begin(), tags.end(), [&](const QString &t) { return t.toLower() == want; });
    }
    return true;
}

QList<Project> filterProjects(const QList<Project> &projects, const ProjectFilter &f)
{
    QList<Project> out;
    for (const Project &p : projects)
        if (f.passes(p))
            out << p;
    return out;
}

// Tags differing only in case are kept as separate entries, since the set compares exactly. The
// result for "web", "iOS", "Web" is "Web", "iOS", "web".
QStringList allPlatforms(const QList<Project> &projects)
{
    QStringList out;
    QSet<QString> seen;
    for (const Project &p : projects)
        for (const QString &t : p.platformTags())
            if (!seen.contains(t)) {
                seen.insert(t);
                out << t;
            }
    // By character codes: upper-case initials before lower-case ones.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return out;
}

// Empty parts are dropped, so "my__tool_" becomes "My Tool". Only the first letter of each word
// changes; the rest keeps its case.
QString ProjectCat::label(const QString &value)
{
    QStringList words;
    for (const QString &part : value.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        words << part.left(1).toUpper() + part.mid(1);
    return words.join(QLatin1Char(' '));
}

QString categoryGlyph(const QString &value)
{
    if (value == QLatin1String("game"))
        return QStringLiteral("sports_esports");
    if (value == QLatin1String("app"))
        return QStringLiteral("apps");
    if (value == QLatin1String("tool"))
        return QStringLiteral("build");
    if (value == QLatin1String("third_party"))
        return QStringLiteral("public");
    return QStringLiteral("folder");
}

const Tag *categoryTag(const QList<Tag> &categories, const QString &value)
{
    for (const Tag &t : categories)
        if (t.value == value)
            return &t;
    return nullptr;
}

// A category that has no tag in the vocabulary gets a fixed opaque blue, so a project whose
// category was removed can still be drawn.
quint32 categoryColor(const QList<Tag> &categories, const QString &value)
{
    const Tag *t = categoryTag(categories, value);
    return t ? quint32(t->colorValue) : 0xFF4EA7E7u;
}

// The tag's own label wins; without a tag the text is made from the value, "third_party" giving
// "Third Party".
QString categoryLabel(const QList<Tag> &categories, const QString &value)
{
    const Tag *t = categoryTag(categories, value);
    return t ? t->label : ProjectCat::label(value);
}

QString statusWord(ProjectStatus s)
{
    switch (s) {
    case ProjectStatus::live:
        return QStringLiteral("LIVE");
    case ProjectStatus::review:
        return QStringLiteral("IN REVIEW");
    case ProjectStatus::dev:
        return QStringLiteral("IN DEV");
    case ProjectStatus::paused:
        return QStringLiteral("PAUSED");
    }
    return QStringLiteral("IN DEV");
}

QStringList cardPlatformTags(const Project &p) { return p.platformTags().mid(0, 3); }

QString shortCountText(int n)
{
    if (n == 0)
        return QStringLiteral("\u2014");
    return QString::number(n) + (n == 1 ? QStringLiteral(" to-do") : QStringLiteral(" to-dos"));
}

QString openCountText(int n)
{
    if (n == 0)
        return QStringLiteral("No to-dos");
    return QString::number(n) + (n == 1 ? QStringLiteral(" open to-do") : QStringLiteral(" open to-dos"));
}

// Tests for zero before calling shortCountText, which would return a dash and so put a pill on a
// card with nothing to do.
QString pillCountText(int n) { return n > 0 ? shortCountText(n) : QString(); }

// The order of this table is the order of the buttons. Every entry is built first and those with
// an empty target are dropped, so a project with only a website and a folder yields those two, in
// that order.
QList<ProjectLink> projectLinks(const Project &p)
{
    const QList<ProjectLink> all{
        {LinkKind::play, QStringLiteral("Google Play"), p.playUrl},
        {LinkKind::appStore, QStringLiteral("App Store"), p.appStoreUrl},
        {LinkKind::store, QStringLiteral("Steam"), p.storeUrl},
        {LinkKind::website, QStringLiteral("Website"), p.websiteUrl},
        {LinkKind::discord, QStringLiteral("Discord"), p.discordUrl},
        {LinkKind::repo, QStringLiteral("GitHub"), p.repoUrl},
        {LinkKind::brand, QStringLiteral("Brand kit"), p.brandPath},
        {LinkKind::folder, QStringLiteral("Open folder"), p.localPath},
    };
    QList<ProjectLink> out;
    for (const ProjectLink &l : all)
        if (!l.target.isEmpty())
            out << l;
    return out;
}

// The tables and the setting listed are the changes the loader watches. withStyle is called anew
// for every load, not once here, so its answer can change after the style has been read.
SectionLoader<ProjectsSnapshot> projectsLoader(std::function<bool()> withStyle)
{
    return {{table::kProjects, table::kTags, table::kTodos, projects::kCardStyle.change()},
            false,
            [withStyle = std::move(withStyle)](LiveReload::Ticket) { return loadProjectsSnapshot(withStyle()); }};
}

} // namespace vexo
