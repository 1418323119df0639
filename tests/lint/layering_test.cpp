// Logic never depends on widgets: the core, the services, the assistant and the office formats
// build and test without src/ui and without Qt Widgets.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The header names Qt Widgets ships (QWidget, QLabel, …), so that any of them is caught.
QSet<QString> widgetHeaders()
{
    QSet<QString> names{QStringLiteral("QtWidgets")};
    const QDir dir(QStringLiteral(VEXO_QTWIDGETS_DIR));
    for (const QString &name : dir.entryList(QDir::Files))
        names.insert(name);
    return names;
}

// Every include of `layer` that reaches into src/ui or Qt Widgets, as "file:line: include".
QStringList uiIncludes(const QString &layer, const QSet<QString> &widgets)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList hits;
    QDirIterator it(QDir(QStringLiteral(VEXO_SOURCE_DIR)).filePath(layer),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = include.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            const QString target = hit.captured(1);
            const QString base = target.section(QLatin1Char('/'), -1);
            const bool ui = target.startsWith(QLatin1String("ui/")) || target.startsWith(QLatin1String("src/ui/")) ||
                            target.startsWith(QLatin1String("QtWidgets/")) ||
                            (!target.contains(QLatin1Char('/')) && widgets.contains(base));
            if (ui)
                hits << QStringLiteral("%1:%2: %3")
                            .arg(path)
                            .arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1)
                            .arg(target);
        }
    }
    return hits;
}

class Layering : public ::testing::TestWithParam<const char *> {};

TEST_P(Layering, NoWidgetOrUiInclude)
{
    const QSet<QString> widgets = widgetHeaders();
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget"))) << "Qt Widgets headers not found";
    const QStringList hits = uiIncludes(QString::fromLatin1(GetParam()), widgets);
    EXPECT_TRUE(hits.isEmpty()) << "widget code included below src/ui:\n" << hits.join(QLatin1Char('\n')).toStdString();
}

// All SQL lives in src/core/ops: the layers above ask the store's operations for what they show.
// Outside the core no text starts like a statement and nothing prepares one (laying out a static
// text for a transform is not preparing a statement), but for the one place that runs the
// statement the model wrote (query_data).
TEST(Layering, NoSqlOutsideCore)
{
    static const QRegularExpression sql(QStringLiteral(
        R"re("\s*(SELECT|INSERT|UPDATE|DELETE|CREATE|PRAGMA|WITH|REPLACE)\s|\.prepare\s*\((?!\s*QTransform\b)|\bsqlite3_\w+\s*\()re"));
    const QString queryData = QStringLiteral("ai/portal_query.cpp");
    QStringList hits;
    int exempted = 0;
    for (const char *layer : {"ui", "services", "ai", "office", "app"}) {
        const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
        QDirIterator it(src.filePath(QString::fromLatin1(layer)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            auto m = sql.globalMatch(text);
            while (m.hasNext()) {
                const auto hit = m.next();
                const QString where =
                    QStringLiteral("%1:%2").arg(path).arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1);
                // query_data runs the model's own SELECT: the one statement prepared outside core.
                if (src.relativeFilePath(path) == queryData && hit.captured(0).startsWith(QLatin1Char('.'))) {
                    ++exempted;
                    continue;
                }
                hits << where;
            }
        }
    }
    EXPECT_TRUE(hits.isEmpty()) << "SQL outside src/core (move it to src/core/ops):\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exempted, 1) << "query_data's runner should prepare its one statement in " << queryData.toStdString();
}

// A write's notice names what SQLite saw its job write, so that a screen reading none of it stays
// as it is; no code announces tables by hand. Only a write that replaces the whole store (restore,
// import) may say that anything changed; the counters themselves are defined in app_db.
TEST(Layering, BareBumpOnlyInWholeStoreWrites)
{
    static const QRegularExpression bare(QStringLiteral(R"(\b(_bump|_announce|bumpTables|bumpMergedTables)\s*\()"));
    static const QSet<QString> allowed{
        QStringLiteral("core/app_db.h"),
        QStringLiteral("core/app_db.cpp"),
        QStringLiteral("services/backup_restore.cpp"),
        QStringLiteral("services/backup_export.cpp"),
    };
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    QStringList hits;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (allowed.contains(src.relativeFilePath(path)))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = bare.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            hits << QStringLiteral("%1:%2").arg(path).arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1);
        }
    }
    EXPECT_TRUE(hits.isEmpty()) << "a change notice made by hand (a job's notice names what it wrote):\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
}

// Every section screen is bound to its loader through the one helper, which owns the screen's
// LiveReload; only the shell's own chrome keeps one of its own.
TEST(Layering, ScreensReloadOnlyThroughTheirBinding)
{
    static const QRegularExpression made(QStringLiteral(R"(\bnew\s+LiveReload\b)"));
    static const QSet<QString> allowed{QStringLiteral("ui/kit/screen_binding.cpp"),
                                       QStringLiteral("ui/shell/home_shell.cpp")};
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    QStringList hits;
    QDirIterator it(src.filePath(QStringLiteral("ui")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (allowed.contains(src.relativeFilePath(path)))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && made.match(QString::fromUtf8(f.readAll())).hasMatch())
            hits << path;
    }
    EXPECT_TRUE(hits.isEmpty()) << "a LiveReload made outside bindScreen:\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
}

// Loaders (src/ui/<section>/*_data.cpp and .h) are widget-free: run alone by tests and
// benchmarks, they reach no Qt Widgets header and not the theme, neither directly nor through
// the project headers they include. Colours and fonts belong to the views that draw.
TEST(Layering, LoadersIncludeNoWidgetOrTheme)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    const QSet<QString> widgets = widgetHeaders();
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget"))) << "Qt Widgets headers not found";
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    const QString theme = QStringLiteral("ui/kit/theme.h");
    // What a file includes that a loader may not reach, as "include (through a > b)"; project
    // headers are followed once each.
    QHash<QString, QStringList> reached;
    std::function<QStringList(const QString &)> refused = [&](const QString &file) -> QStringList {
        if (auto known = reached.constFind(file); known != reached.constEnd())
            return *known;
        reached.insert(file, {}); // a cycle ends here
        QFile f(src.filePath(file));
        QStringList out;
        if (f.open(QIODevice::ReadOnly)) {
            auto m = include.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext()) {
                const QString target = m.next().captured(1);
                if (target == theme || target.startsWith(QLatin1String("QtWidgets/")) ||
                    (!target.contains(QLatin1Char('/')) && widgets.contains(target)))
                    out << target;
                else if (QFileInfo::exists(src.filePath(target)))
                    for (const QString &deeper : refused(target))
                        out << deeper + QStringLiteral(" < ") + target;
            }
        }
        reached.insert(file, out);
        return out;
    };
    QStringList hits;
    int loaders = 0;
    QDirIterator it(src.filePath(QStringLiteral("ui")), {QStringLiteral("*_data.cpp"), QStringLiteral("*_data.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = src.relativeFilePath(it.next());
        ++loaders;
        for (const QString &hit : refused(file))
            hits << file + QStringLiteral(": ") + hit;
    }
    EXPECT_GT(loaders, 20);
    EXPECT_TRUE(hits.isEmpty()) << "a loader reaches widget or theme code (move it to a view):\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layers, Layering, ::testing::Values("core", "services", "ai", "office"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
