// The projects section without widgets: the snapshot one load reads, the filters over it, the
// card style and the texts the cards show.
#pragma once

#include "core/records/launchers.h"
#include "core/records/projects.h"
#include "ui/kit/section_loader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

enum class CardStyle { squared, card, spotlight };
QString cardStyleName(CardStyle s);
CardStyle parseCardStyle(const QString &text); // exact name, else card

struct CardMetrics {
    int maxWidth;
    int height;
};
CardMetrics cardMetrics(CardStyle s);

struct ProjectsSnapshot {
    QList<Project> projects;       // sort order, then name
    QList<Tag> categories;         // the "project_category" vocabulary in its order
    QHash<qint64, int> openCounts; // project id → open to-dos; absent = 0
    std::optional<QString> style;  // the stored card style, when it was read and is set
    // project id → all its stored row, as the key of its card's kept picture: made with the read,
    // off the interface thread, which would otherwise write out every card on screen per reload
    QHash<qint64, QString> rowKeys;

    int openCount(const Project &p) const { return p.id ? openCounts.value(*p.id) : 0; }
    int liveCount() const;
    const Project *find(qint64 id) const;
};

// One load: projects, categories and every project's open to-dos (one grouped read);
// the stored card style too when `withStyle`.
QCoro::Task<ProjectsSnapshot> loadProjectsSnapshot(bool withStyle);
// The section's loader; `withStyle` answers whether the stored card style is still to be read.
SectionLoader<ProjectsSnapshot> projectsLoader(std::function<bool()> withStyle);

struct ProjectFilter {
    std::optional<QString> category; // exact value
    std::optional<QString> platform; // any case
    bool passes(const Project &p) const;
};
QList<Project> filterProjects(const QList<Project> &projects, const ProjectFilter &f);
// Every platform tag of every project, once each (case kept), sorted by character codes.
QStringList allPlatforms(const QList<Project> &projects);

// "third_party" → "Third Party".
struct ProjectCat {
    static QString label(const QString &value);
};
// The glyph of a category value: game, app, tool, third_party, else a folder.
QString categoryGlyph(const QString &value);
const Tag *categoryTag(const QList<Tag> &categories, const QString &value);
quint32 categoryColor(const QList<Tag> &categories, const QString &value);
QString categoryLabel(const QList<Tag> &categories, const QString &value);

QString statusWord(ProjectStatus s); // "LIVE", "IN REVIEW", "IN DEV", "PAUSED"

// The platform chips a card shows: the first three tags.
QStringList cardPlatformTags(const Project &p);

// Count texts of the three cards.
QString shortCountText(int n); // "1 to-do", "2 to-dos", "—" for 0
QString openCountText(int n);  // "1 open to-do", "2 open to-dos", "No to-dos" for 0
QString pillCountText(int n);  // "1 to-do", "2 to-dos"; empty for 0 (no pill)

// A link button of a card: only for fields that are not empty, in this order.
enum class LinkKind { play, appStore, store, website, discord, repo, brand, folder };
struct ProjectLink {
    LinkKind kind;
    QString label;  // the tooltip
    QString target; // the field's text
};
QList<ProjectLink> projectLinks(const Project &p);

} // namespace vexo
