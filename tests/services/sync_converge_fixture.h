// Two installations exchanging as LAN sync exchanges them: each side's document merged on the
// other and back, asset files fetched and sent, and each side read back as the records it holds,
// compared by identity. The convergence soak and the deleted-parent cases build on it.
#pragma once

#include "services/backup.h"
#include "services/sync_assets.h"
#include "services/sync_client.h"
#include "services/sync_merge.h"
#include "services/sync_pause.h"
#include "sync_fixture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>
#include <utility>

namespace vexo::test {

// A kind of record the soak writes: the column compared as its value and its link, if any. A
// dependent record cannot stand without its parent; the others are kept without it.
struct Kind {
    QString table;
    QString value;
    QString link = {}; // empty: none
    QString parent = {};
    bool dependent = false;
};

inline const Kind kKinds[] = {
    {QStringLiteral("projects"), QStringLiteral("name")},
    {QStringLiteral("todos"), QStringLiteral("title"), QStringLiteral("projectId"), QStringLiteral("projects")},
    {QStringLiteral("notes"), QStringLiteral("text"), QStringLiteral("projectId"), QStringLiteral("projects")},
    {QStringLiteral("reminders"), QStringLiteral("title"), QStringLiteral("projectId"), QStringLiteral("projects")},
    {QStringLiteral("meetings"), QStringLiteral("title"), QStringLiteral("projectId"), QStringLiteral("projects")},
    {QStringLiteral("builds"), QStringLiteral("version"), QStringLiteral("projectId"), QStringLiteral("projects"),
     true},
    {QStringLiteral("exercises"), QStringLiteral("name")},
    {QStringLiteral("set_log"), QStringLiteral("day"), QStringLiteral("exerciseId"), QStringLiteral("exercises"), true},
    {QStringLiteral("habits"), QStringLiteral("name")},
    {QStringLiteral("habit_log"), QStringLiteral("day"), QStringLiteral("habitId"), QStringLiteral("habits"), true},
};

inline const Kind *kindOf(const QString &table)
{
    for (const Kind &k : kKinds)
        if (table == k.table)
            return &k;
    return nullptr;
}

// A synced record as compared across the two sides: its parents by identity, never by local id.
struct Kept {
    QString table;
    QString value;
    QString parentUid;
    QString updatedAt;
    bool operator==(const Kept &) const = default;
};

struct Side {
    QMap<QString, Kept> rows;    // uid → record
    QMap<QString, QString> dead; // tombstones: uid → "table deletedAt"
    QStringList problems;
};

inline const QString kA = QStringLiteral("A");
inline const QString kB = QStringLiteral("B");

class ConvergeTest : public TwoDeviceTest {
protected:
    static bool tracing() { return qEnvironmentVariableIsSet("VEXO_SOAK_TRACE"); }

    // The two data folders serve every run; switching is what costs, so it happens only when
    // the side changes.
    void useRun(const QString &device)
    {
        if (device != m_current)
            useDevice(device);
        m_current = device;
    }

    // The LAN merge: this side's document is merged on the other, whose document after that
    // merge comes back and is merged here. Each side takes its pre-sync snapshot first, as the
    // client and the server do.
    // Neither side merges while its sync is paused after a restore: the client's automatic and
    // live sync do not start, the server turns the merge away.
    void syncFrom(const QString &client)
    {
        const QString server = client == kA ? kB : kA;
        if (tracing())
            std::printf("sync from %s\n", qPrintable(client));
        useRun(client);
        if (paused(client))
            return;
        blockOn(BackupService::writePreSyncSnapshot());
        const QByteArray mine = blockOn(BackupService::exportString());
        useRun(server);
        if (paused(server))
            return;
        blockOn(SyncMerge::mergeText(mine, true));
        const QByteArray answer = blockOn(BackupService::exportString());
        useRun(client);
        blockOn(SyncMerge::mergeText(answer));
        fetchFiles(client, server);
        sendFiles(client, server);
    }

    // Whether the store of `device` (the current one) says its sync is paused; it must agree
    // with what the soak did.
    bool paused(const QString &device)
    {
        const bool stored = blockOn(sync_pause::isPaused());
        if (stored != (m_paused == device))
            m_problems << QStringLiteral("%1: sync %2 paused").arg(device, stored ? "is" : "is not");
        return stored;
    }

    // ---- asset files, moved as LAN sync moves them ----
    QString dataOf(const QString &device) const
    {
        return QDir(QDir(m_tmp->path()).filePath(device)).filePath(QStringLiteral("VexoPortal"));
    }
    void fetchFiles(const QString &client, const QString &server)
    {
        const QString from = dataOf(server), to = dataOf(client);
        QList<AssetEntry> wanted =
            sync_assets::toFetch(sync_assets::localAssets(from), to, answerCap("GET", QStringLiteral("/asset")));
        // The first download of this sync stops half-way (the other device quits, the network
        // drops): nothing of it may stay, and the next sync fetches the file again.
        if (std::exchange(m_cutNextFetch, false) && !wanted.isEmpty())
            fetchCut(from, to, wanted.takeFirst());
        for (const AssetEntry &e : wanted)
            sync_assets::writeReceived(sync_assets::assetFile(to, e.path),
                                       sync_assets::readAll(sync_assets::assetFile(from, e.path)), e.modifiedMs);
    }
    // Fetches `e` as the client does, from a server on this machine that announces the whole file
    // and sends half of it.
    void fetchCut(const QString &from, const QString &to, const AssetEntry &e)
    {
        const QByteArray bytes = sync_assets::readAll(sync_assets::assetFile(from, e.path));
        const QString file = sync_assets::assetFile(to, e.path);
        const auto contentOf = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const bool existed = QFileInfo::exists(file);
        const QByteArray before = contentOf();
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return void(m_problems << QStringLiteral("no server for a cut download"));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, bytes] {
            QTcpSocket *s = server.nextPendingConnection();
            auto head = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, head, bytes] {
                const bool answered = head->contains("\r\n\r\n");
                *head += s->readAll();
                if (answered || !head->contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size()) +
                         "\r\nConnection: close\r\n\r\n" + bytes.left(bytes.size() / 2));
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
        QNetworkAccessManager network;
        SyncClient client(network, QStringLiteral("127.0.0.1"), QStringLiteral("000000"), server.serverPort());
        bool refused = false;
        try {
            std::unique_ptr<QSaveFile> out = sync_assets::startReceiving(file);
            blockOn(client.request("GET", QStringLiteral("/asset"), std::chrono::seconds(10), {}, e.path, std::nullopt,
                                   out.get(), e.size));
        } catch (const SyncError &) {
            refused = true;
        }
        ++m_cutDownloads;
        if (!refused || QFileInfo::exists(file) != existed || contentOf() != before)
            m_problems << QStringLiteral("%1: a download cut half-way was kept (%2)").arg(to, e.path);
    }
    void sendFiles(const QString &client, const QString &server)
    {
        const QString from = dataOf(client), to = dataOf(server);
        for (const AssetEntry &e : sync_assets::toSend(sync_assets::localAssets(from), sync_assets::localAssets(to)))
            sync_assets::writeReceived(sync_assets::assetFile(to, e.path),
                                       sync_assets::readAll(sync_assets::assetFile(from, e.path)), e.modifiedMs);
    }
    QByteArray fileOn(const QString &device, const QString &path) const
    {
        QFile f(sync_assets::assetFile(dataOf(device), path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Side read(const QString &device)
    {
        useRun(device);
        return sql([](Sql &s) {
            Side side;
            QHash<QString, QHash<qint64, QString>> uidOf; // table → id → uid
            for (const Kind &k : kKinds)
                if (k.link.isEmpty())
                    for (const Row &r : s.query(QStringLiteral("SELECT id, uid FROM %1").arg(k.table)))
                        uidOf[k.table][r.integer(u"id")] = r.text(u"uid");
            for (const Row &r : s.query(QStringLiteral("SELECT id, uid FROM builds")))
                uidOf[QStringLiteral("builds")][r.integer(u"id")] = r.text(u"uid");
            for (const Kind &k : kKinds) {
                const bool todos = k.table == QLatin1String("todos");
                const QString q = QStringLiteral("SELECT uid, %1 AS v, %2 AS p, %3 AS b, updatedAt FROM %4")
                                      .arg(k.value, k.link.isEmpty() ? QStringLiteral("NULL") : k.link,
                                           todos ? QStringLiteral("buildId") : QStringLiteral("NULL"), k.table);
                for (const Row &r : s.query(q)) {
                    QString parent;
                    if (!k.link.isEmpty())
                        parent = uidOf[k.parent].value(r.integer(u"p"));
                    if (todos && r.optInteger(u"b"))
                        parent += QStringLiteral("/") + uidOf[QStringLiteral("builds")].value(r.integer(u"b"));
                    side.rows[r.text(u"uid")] = {k.table, r.text(u"v"), parent, r.text(u"updatedAt")};
                }
                if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 JOIN tombstones USING (uid)").arg(k.table))
                        .toLongLong())
                    side.problems << QStringLiteral("%1: a live row with a tombstone").arg(k.table);
                if (s.scalar(QStringLiteral("SELECT COUNT(uid) - COUNT(DISTINCT uid) FROM %1").arg(k.table))
                        .toLongLong())
                    side.problems << QStringLiteral("%1: duplicate uids").arg(k.table);
                if (!k.link.isEmpty() &&
                    s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE c.%2 IS NOT NULL AND NOT EXISTS "
                                            "(SELECT 1 FROM %3 p WHERE p.id = c.%2)")
                                 .arg(k.table, k.link, k.parent))
                        .toLongLong())
                    side.problems << QStringLiteral("%1: a link to a missing %2 row").arg(k.table, k.parent);
            }
            if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos t WHERE t.buildId IS NOT NULL AND NOT EXISTS "
                                        "(SELECT 1 FROM builds b WHERE b.id = t.buildId)"))
                    .toLongLong())
                side.problems << QStringLiteral("todos: a link to a missing build");
            for (const Row &r : s.query(QStringLiteral("SELECT uid, tbl, deletedAt FROM tombstones")))
                side.dead[r.text(u"uid")] = r.text(u"tbl") + QLatin1Char(' ') + r.text(u"deletedAt");
            if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toLongLong())
                side.problems << QStringLiteral("sync_guard left behind");
            return side;
        });
    }

    QString uidOf(const QString &table, qint64 id)
    {
        return sql([table, id](Sql &s) {
            return s
                .scalar(QStringLiteral("SELECT uid FROM %1 WHERE rowid = ?").arg(Sql::checkedIdentifier(table)), {id})
                .toString();
        });
    }

    QString m_current;
    bool m_cutNextFetch = false; // the next sync's first download stops half-way
    int m_cutDownloads = 0;      // over all runs
    QString m_paused;            // the side whose sync is paused after a restore, or ""
    QStringList m_problems;      // broken rules seen along the way
};

} // namespace vexo::test
