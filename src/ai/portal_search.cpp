// PortalQuery's look-ups: the free-text search over every data section and projects by name.
#include "ai/portal_query.h"

#include "ai/portal_data.h"
#include "ai/portal_reader.h"
#include "core/ops/assistant_read_ops.h"

#include <functional>

namespace vexo {

using portal::oneLine;
using portal::onReader;

// Titles are cut to kTitleLength and each hit takes one indented line under its section's name,
// such as "  #12 Buy milk". A blank query is answered at once, without using the reader.
QCoro::Task<QString> PortalQuery::searchAll(QString query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        co_return QStringLiteral("Give me something to search for.");
    auto job = onReader([q](Sql &sql, const StoreReader::Guard &) {
        // The sections with search columns, in the sections' order.
        static const auto [names, tables] = [] {
            QStringList n;
            QList<ops::SearchedTable> t;
            for (const DataSection &s : dataSections())
                if (!s.search.isEmpty()) {
                    n << s.name;
                    t.append({s.table, s.titleColumn, s.search});
                }
            return std::pair{n, t};
        }();
        const QList<QList<ops::IdTitle>> found = ops::detail::searchTables(sql, tables, q, kSearchHits);
        QString out;
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (found.at(i).isEmpty())
                continue;
            QString hits;
            for (const ops::IdTitle &h : found.at(i)) {
                QString title = h.title;
                // A line break inside a title would split one hit over two lines of the answer.
                if (title.contains(QLatin1Char('\n')) || title.contains(QLatin1Char('\r')))
                    title = oneLine(title);
                hits += QLatin1String("  #");
                hits += QString::number(h.id);
                hits += QLatin1Char(' ');
                hits += ellipsize(title.trimmed(), kTitleLength);
                hits += QLatin1Char('\n');
            }
            out += names.at(i) + QStringLiteral(":\n") + hits;
        }
        if (out.isEmpty())
            return QStringLiteral("Nothing anywhere matches \"") + q + QStringLiteral("\".");
        return out.trimmed();
    });
    co_return co_await job;
}

QCoro::Task<QList<PortalProject>> PortalQuery::findProjects(QString name)
{
    auto job = onReader([name](Sql &sql, const StoreReader::Guard &) {
        const QString key = name.trimmed().toLower();
        QList<PortalProject> rows;
        // Every name starts with and contains the empty text, so without this exit a blank name
        // would match all projects.
        if (key.isEmpty())
            return rows;
        for (const ops::ProjectName &p : ops::detail::projectNames(sql))
            rows.append({p.id, p.name, p.status});
        // Tried from strict to loose, and the first test with a hit decides. With projects "Atlas"
        // and "Atlas Site", the name "atlas" gives just the first, while "atl" gives both and
        // leaves the choice to the caller.
        const std::function<bool(const QString &)> tests[] = {
            [&](const QString &n) { return n == key; },
            [&](const QString &n) { return n.startsWith(key); },
            [&](const QString &n) { return n.contains(key); },
        };
        for (const auto &test : tests) {
            QList<PortalProject> hits;
            for (const PortalProject &p : rows)
                if (test(p.name.toLower()))
                    hits.append(p);
            if (!hits.isEmpty())
                return hits;
        }
        return QList<PortalProject>{};
    });
    co_return co_await job;
}

} // namespace vexo
