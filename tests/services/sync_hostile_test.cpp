// A hostile device on the network: every request the LAN server must refuse is refused with its
// status, and afterwards nothing under the data folder (database rows, asset files, snapshots)
// and nothing beside it has changed.
#include "sync_test_support.h"

#include "services/backup.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vexo;
using namespace vexo::test;

namespace {

class SyncHostileTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        startServer();
        sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('Mine')")); });
        art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
        writeFile(QDir(art).filePath(QStringLiteral("cover.png")), "cover bytes");
        outside = QDir(m_tmp->path()).filePath(QStringLiteral("outside.txt"));
        writeFile(outside, "not for peers");
        ASSERT_TRUE(QFile::link(outside, QDir(art).filePath(QStringLiteral("link.png"))));
    }

    // Every file below the test's folder with its size and bytes' digest, and the store's rows.
    std::string everything()
    {
        QStringList out;
        QDirIterator it(m_tmp->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("vexo_portal.db")))
                continue; // its pages move on reads; its rows are compared below
            out << QStringLiteral("%1 %2 %3")
                       .arg(QDir(m_tmp->path()).relativeFilePath(path))
                       .arg(QFileInfo(path).size())
                       .arg(QString::fromLatin1(
                           QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex()));
        }
        out.sort();
        QJsonObject doc = QJsonDocument::fromJson(blockOn(BackupService::exportString())).object();
        doc.remove(QStringLiteral("exportedAt"));
        out << QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
        return out.join(QLatin1Char('\n')).toStdString();
    }

    QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &codeText,
                       const QByteArray &body = "{}")
    {
        return httpRequest(method, target, codeText, body);
    }

    QString art;
    QString outside;
};

TEST_F(SyncHostileTest, EveryRefusedRequestWritesNothing)
{
    const QByteArray right = code();
    const QByteArray doc = R"({"tables":{"todos":[{"title":"Theirs","uid":"aaaaaaaaaaaaaaaa01",)"
                           R"("updatedAt":"2030-01-01T00:00:00.000"}]}})";
    struct Case {
        const char *what;
        QByteArray request;
        int status;
    };
    const QList<Case> cases = {
        {"push without a code", "POST /push HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 403},
        {"push with a wrong code", request("POST", "/push", "000000", doc), 403},
        {"merge with a wrong code", request("POST", "/merge", right + "0", doc), 403},
        {"the right code after a wrong one in a repeated header",
         "POST /push HTTP/1.1\r\nx-sync-code: 000000\r\nx-sync-code: " + right +
             "\r\nContent-Length: " + QByteArray::number(doc.size()) + "\r\n\r\n" + doc,
         403},
        {"an empty code", request("POST", "/merge", "", doc), 403},
        {"a body over the cap",
         "POST /push HTTP/1.1\r\nx-sync-code: " + right +
             "\r\nContent-Length: " + QByteArray::number(LanHttpServer::kMaxBody + 1) + "\r\n\r\n" + doc,
         413},
        {"an asset name with ..", request("POST", "/asset?p=art/../vexo_portal.db", right, "x"), 500},
        {"an asset name climbing out", request("POST", "/asset?p=art%2F..%2F..%2Foutside.txt", right, "x"), 500},
        {"an asset name with backslashes", request("POST", "/asset?p=art%5C..%5C..%5Coutside.txt", right, "x"), 500},
        {"an absolute asset name", request("POST", "/asset?p=%2Fart%2Fcover.png", right, "x"), 500},
        {"an asset name with a drive letter", request("POST", "/asset?p=C:%2Fart%2Fcover.png", right, "x"), 500},
        {"an asset name with a drive letter inside", request("POST", "/asset?p=art%2FC:cover.png", right, "x"), 500},
        {"an asset name that is only a folder", request("POST", "/asset?p=art", right, "x"), 500},
        {"an asset written through a link", request("POST", "/asset?p=art%2Flink.png", right, "x"), 500},
        {"an asset outside the asset folders", request("POST", "/asset?p=presync%2Fx.json", right, "x"), 500},
    };
    const std::string before = everything();
    for (const Case &c : cases) {
        RawCall call(port, c.request);
        EXPECT_EQ(call.status(), c.status) << c.what;
        if (c.status == 500)
            EXPECT_EQ(call.body(), QByteArray("bad asset path")) << c.what;
        else
            EXPECT_TRUE(call.body().isEmpty()) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }
    EXPECT_EQ(readFile(outside), QByteArray("not for peers"));

    // Ten wrong codes from one address: the right one is refused too for a minute.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RawCall(port, request("GET", "/info", "111111")).status(), 403);
    RawCall blocked(port, request("POST", "/push", right, doc));
    EXPECT_EQ(blocked.status(), 403);
    EXPECT_EQ(everything(), before);
}

} // namespace
