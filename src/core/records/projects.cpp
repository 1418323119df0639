/*
 * Maps projects and their builds to rows and back, and derives display text and lists from their
 * fields. Statuses and run types are stored by name: the name functions write them and the parse
 * functions look them up through those same functions, so renaming one makes rows already stored
 * read as the default. Separate helpers at the end turn a template body into to-do titles.
 */
#include "core/records/projects.h"

#include "core/records/moment_cols.h"
#include "core/text_lists.h"

#include <QRegularExpression>

namespace vexo {

QString projectStatusName(ProjectStatus s)
{
    switch (s) {
    case ProjectStatus::live:
        return QStringLiteral("live");
    case ProjectStatus::review:
        return QStringLiteral("review");
    case ProjectStatus::dev:
        return QStringLiteral("dev");
    case ProjectStatus::paused:
        return QStringLiteral("paused");
    }
    // Reached only by a value outside the enum; it gives the same default as parsing does.
    return QStringLiteral("dev");
}

ProjectStatus parseProjectStatus(const QString &text)
{
    // The list is written out by hand, so a new status has to be added here as well as to the
    // switch, or it would be saved by name and read back as dev. The comparison is case-sensitive:
    // "Live" gives dev.
    for (auto s : {ProjectStatus::live, ProjectStatus::review, ProjectStatus::dev, ProjectStatus::paused})
        if (text == projectStatusName(s))
            return s;
    return ProjectStatus::dev;
}

QString runTypeName(RunType t)
{
    switch (t) {
    case RunType::none:
        return QStringLiteral("none");
    case RunType::windowsExe:
        return QStringLiteral("windowsExe");
    case RunType::flutterMobile:
        return QStringLiteral("flutterMobile");
    case RunType::webServer:
        return QStringLiteral("webServer");
    }
    return QStringLiteral("none");
}

RunType parseRunType(const QString &text)
{
    // Same pairing as for statuses: a run type left out of this list reads back as none.
    for (auto t : {RunType::none, RunType::windowsExe, RunType::flutterMobile, RunType::webServer})
        if (text == runTypeName(t))
            return t;
    return RunType::none;
}

QStringList Project::platformTags() const
{
    // Any one of the middle dot, comma, slash or bar separates tags. The expression is static, so
    // it is built once and not on each call.
    static const QRegularExpression sep(QStringLiteral("[\u00B7,/|]"));
    QStringList out;
    for (const QString &piece : platform.split(sep)) {
        const QString t = piece.trimmed();
        // Neighbouring separators leave empty pieces, which are dropped: "Windows, /iOS" gives
        // Windows and iOS.
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QVariantMap Project::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},       {QStringLiteral("name"), name},
        {QStringLiteral("tagline"), tagline},         {QStringLiteral("status"), projectStatusName(status)},
        {QStringLiteral("category"), category},       {QStringLiteral("platform"), platform},
        {QStringLiteral("storeUrl"), storeUrl},       {QStringLiteral("playUrl"), playUrl},
        {QStringLiteral("appStoreUrl"), appStoreUrl}, {QStringLiteral("repoUrl"), repoUrl},
        {QStringLiteral("websiteUrl"), websiteUrl},   {QStringLiteral("discordUrl"), discordUrl},
        {QStringLiteral("localPath"), localPath},     {QStringLiteral("brandPath"), brandPath},
        {QStringLiteral("iconPath"), iconPath},       {QStringLiteral("colorValue"), colorValue},
        {QStringLiteral("sortOrder"), sortOrder},     {QStringLiteral("runType"), runTypeName(runType)},
        {QStringLiteral("runTarget"), runTarget},
    };
}

Project Project::fromRow(const Row &r)
{
    Project p;
    p.id = r.optInteger(u"id");
    p.name = r.requireText(u"name");
    p.tagline = r.text(u"tagline");
    // An unknown word becomes dev, but the column itself has to hold text.
    p.status = parseProjectStatus(r.requireText(u"status"));
    p.category = r.text(u"category").trimmed();
    // A blank category gets the same default as a new project, so a project read from a row never
    // has an empty one.
    if (p.category.isEmpty())
        p.category = QStringLiteral("app");
    p.platform = r.text(u"platform");
    p.storeUrl = r.text(u"storeUrl");
    p.playUrl = r.text(u"playUrl");
    p.appStoreUrl = r.text(u"appStoreUrl");
    p.repoUrl = r.text(u"repoUrl");
    p.websiteUrl = r.text(u"websiteUrl");
    p.discordUrl = r.text(u"discordUrl");
    p.localPath = r.text(u"localPath");
    p.brandPath = r.text(u"brandPath");
    p.iconPath = r.text(u"iconPath");
    p.colorValue = r.integer(u"colorValue", kDefaultAccent);
    p.sortOrder = r.integer(u"sortOrder", 0);
    p.runType = parseRunType(r.text(u"runType"));
    p.runTarget = r.text(u"runTarget");
    return p;
}

QString AppBuild::label() const
{
    QString s = QStringLiteral("v") + (version.isEmpty() ? QStringLiteral("?") : version);
    // Zero, the default, stands for no build number, and negative numbers are left out of the
    // label too.
    if (buildNumber >= 1)
        s += QLatin1Char('+') + QString::number(buildNumber);
    return s;
}

QStringList AppBuild::entries() const { return changelogItems(changelog); }

QVariantMap AppBuild::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("projectId"), projectId},
        {QStringLiteral("version"), version},
        {QStringLiteral("buildNumber"), buildNumber},
        {QStringLiteral("platform"), platform},
        {QStringLiteral("changelog"), changelog},
        {QStringLiteral("released"), released ? 1 : 0},
        {QStringLiteral("releasedAt"), momentValue(releasedAt)},
        {QStringLiteral("createdAt"), momentValue(createdAt)},
    };
}

AppBuild AppBuild::fromRow(const Row &r)
{
    AppBuild b;
    b.id = r.optInteger(u"id");
    b.projectId = r.integer(u"projectId", 0);
    b.version = r.text(u"version");
    b.buildNumber = r.integer(u"buildNumber", 0);
    b.platform = r.text(u"platform");
    b.changelog = r.text(u"changelog");
    b.released = r.flag(u"released");
    // The release time stays empty when missing or unreadable, and it is read independently of the
    // released flag, so neither implies the other here.
    b.releasedAt = readOptMoment(r, u"releasedAt");
    // The creation time cannot be empty: if unreadable, it keeps the current moment set when the
    // build was constructed.
    if (auto c = readOptMoment(r, u"createdAt"))
        b.createdAt = *c;
    return b;
}

QString templateLineTitle(const QString &line)
{
    // Takes the whole leading run of these characters in any order, not one exact marker, so "-
    // [x] Ship" and "* Ship" both give "Ship". The anchor keeps later dashes and brackets in the
    // title.
    static const QRegularExpression marker(QStringLiteral(R"(^\s*[-*\[\]x ]+)"));
    QString s = line;
    s.remove(marker);
    return s.trimmed();
}

QStringList templateTodoTitles(const QString &body)
{
    QStringList out;
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        const QString t = templateLineTitle(line);
        // Blank lines and lines holding only a marker yield no to-do: "- [ ] Build\n\n* Test"
        // gives Build and Test.
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace vexo
