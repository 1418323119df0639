// A hostile device answering this device's requests with more than it may: every answer is
// refused past its cap, announced or not, and nothing of it is held in memory; asset files
// arrive through a temporary file in their folder and only a whole one is kept.
#include "core/start_heap.h"
#include "sync_test_support.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>
#include <iostream>
#if __has_include(<features.h>)
#include <features.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace vexo;
using namespace vexo::test;

namespace {

const QString kPeer = QStringLiteral("127.0.0.2");

// A peer that streams each answer from nothing: `size` bytes after the head, with or without a
// Content-Length, never holding more than a few chunks; "/assets" and a small "/merge" answer
// come from `lists`.
class StreamingPeer : public QObject {
public:
    struct Answer {
        qint64 size = 0;
        bool announced = true;
        QByteArray whole;  // a small answer given whole instead
        qint64 cutAt = -1; // the connection closes after this many bytes of the body
    };

    explicit StreamingPeer(quint16 port)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        listening = m_server.listen(QHostAddress(kPeer), port);
    }
    std::map<QString, Answer> answers; // by path
    QStringList asked;                 // every request's method and target, in order
    qint64 streamed = 0;               // bytes of streamed bodies handed to the socket
    bool listening = false;

private:
    void serve(QTcpSocket *s)
    {
        auto head = std::make_shared<QByteArray>();
        auto left = std::make_shared<qint64>(-1);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        const auto pump = [this, s, left] {
            // A megabyte at a time, once what was written before has gone out.
            while (*left > 0 && s->bytesToWrite() < (1 << 20) && s->state() == QAbstractSocket::ConnectedState) {
                const qint64 n = std::min<qint64>(*left, 1 << 20);
                s->write(QByteArray(n, 'x'));
                *left -= n;
                streamed += n;
            }
            if (*left == 0) {
                *left = -1;
                s->disconnectFromHost();
            }
        };
        connect(s, &QTcpSocket::bytesWritten, s, pump);
        connect(s, &QTcpSocket::readyRead, s, [this, s, head, left, pump] {
            if (*left >= 0 || head->contains("\r\n\r\n"))
                return void(s->readAll());
            *head += s->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            const QByteArray target = head->split(' ').value(1);
            asked << QString::fromLatin1(head->split(' ').value(0) + ' ' + target);
            const QString path =
                QString::fromLatin1(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
            const Answer a = answers.count(path) ? answers.at(path) : Answer{0, true, {}};
            const qint64 length = a.whole.isNull() ? a.size : a.whole.size();
            QByteArray out =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n";
            if (a.announced || !a.whole.isNull())
                out += "Content-Length: " + QByteArray::number(length) + "\r\n";
            s->write(out + "\r\n");
            if (!a.whole.isNull()) {
                s->write(a.whole);
                s->disconnectFromHost();
                return;
            }
            *left = a.cutAt >= 0 ? a.cutAt : a.size;
            pump();
        });
    }

    QTcpServer m_server;
};

// The resident set of this process in bytes, sampled as often as the event loop allows.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toLongLong() * 4096;
}

class SyncAnswerCapTest : public SyncTest {
protected:
    // Runs `task` while sampling the resident set every few milliseconds; its outcome, and the
    // most the process held meanwhile.
    QString runSampled(QCoro::Task<QString> task, qint64 &peak)
    {
        QTimer sampler;
        peak = residentBytes();
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
        sampler.start(2);
        QString outcome;
        try {
            outcome = blockOn(std::move(task));
        } catch (const std::exception &e) {
            outcome = QStringLiteral("thrown: ") + QString::fromUtf8(e.what());
        }
        return outcome;
    }
    QStringList filesUnder(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        return out;
    }
};

constexpr qint64 kMiB = qint64(1) << 20;

TEST_F(SyncAnswerCapTest, SevenHundredMiBAnswersAreRefusedWithoutBeingHeld)
{
    // The heap as the app sets it up at its start, and the allocator's threshold for mappings
    // held where it starts: left to adapt, it rises once the first megabyte buffers are freed and
    // later ones stay in the heap, so the resident set would swing by tens of megabytes from run
    // to run with what happens to be free, not with what is held.
    prepareStartHeap();
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
    StreamingPeer peer(port);
    ASSERT_TRUE(peer.listening);
    const QString art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
    writeFile(QDir(art).filePath(QStringLiteral("mine.png")), "mine");
    const QString refusal =
        QStringLiteral("thrown: the other device's answer is larger than 512 MiB, so none of it was used");
    // Idle: after one ordinary merge with the peer, so that what any merge loads is counted there.
    peer.answers[QStringLiteral("/merge")] = {0, true, text(QJsonObject{})};
    peer.answers[QStringLiteral("/assets")] = {0, true, "[]"};
    ASSERT_TRUE(blockOn(sync().merge(kPeer, QStringLiteral("123456"))).startsWith(QStringLiteral("Merged")));
    const qint64 idle = residentBytes();
    qint64 worst = 0;

    // A merge answered with 700 MiB, announced and then not announced; a pull likewise.
    for (const bool announced : {true, false}) {
        peer.answers[QStringLiteral("/merge")] = {700 * kMiB, announced, {}};
        peer.answers[QStringLiteral("/pull")] = {700 * kMiB, announced, {}};
        qint64 peak = 0;
        // Refused, said on the device sync card, and live sync leaves the other device alone.
        EXPECT_EQ(runSampled(sync().merge(kPeer, QStringLiteral("123456")), peak),
                  QStringLiteral("This device refused the answer of the other device (127.0.0.2): the other device's "
                                 "answer is larger than 512 MiB, so none of it was used. Live and automatic sync to it "
                                 "wait until you sync by hand or it answers otherwise (asked again every 5 minutes)."))
            << announced;
        EXPECT_EQ(sync().peerRefusal().text().isEmpty(), false);
        worst = std::max(worst, peak);
        EXPECT_EQ(runSampled(sync().pull(kPeer, QStringLiteral("123456")), peak), refusal) << announced;
        worst = std::max(worst, peak);
    }

    // Asset files after a merge, every one streamed as 600 MiB and never announced: two listed
    // at 600 MiB, which are not asked for (they could only be refused after 512 MiB had been
    // written to the disk), and one listed at a kilobyte, cut off a kilobyte in.
    QJsonArray listed;
    for (const auto &[name, size] : {std::pair{"a.bin", 600 * kMiB}, {"b.bin", 600 * kMiB}, {"c.bin", qint64(1024)}})
        listed.append(QJsonObject{{QStringLiteral("p"), QStringLiteral("art/") + QLatin1String(name)},
                                  {QStringLiteral("s"), size},
                                  {QStringLiteral("m"), 1}});
    peer.answers[QStringLiteral("/merge")] = {0, true, text(QJsonObject{})};
    peer.answers[QStringLiteral("/assets")] = {0, true, QJsonDocument(listed).toJson(QJsonDocument::Compact)};
    peer.answers[QStringLiteral("/asset")] = {600 * kMiB, false, {}};
    peer.asked.clear();
    peer.streamed = 0;
    qint64 peak = 0;
    EXPECT_EQ(runSampled(sync().merge(kPeer, QStringLiteral("123456"), false), peak),
              QStringLiteral("Merged \u2014 0 record(s) updated here, 0 file(s) exchanged."));
    worst = std::max(worst, peak);
    EXPECT_EQ(peer.asked.filter(QStringLiteral("GET /asset?")),
              QStringList{QStringLiteral("GET /asset?p=art%2Fc.bin")});
    EXPECT_LT(peer.streamed, 64 * kMiB); // not the 512 MiB the cap of any answer would let through
    EXPECT_EQ(filesUnder(art), QStringList{QStringLiteral("mine.png")}); // no file, no temporary one left

    // Answers under the cap without a length: a document of 500 MiB, which is not one, is
    // decoded where it lies and held nowhere whole.
    peer.answers[QStringLiteral("/merge")] = {500 * kMiB, false, {}};
    peer.answers[QStringLiteral("/pull")] = {500 * kMiB, false, {}};
    qint64 underCap = 0;
    EXPECT_FALSE(
        runSampled(sync().merge(kPeer, QStringLiteral("123456"), false), peak).startsWith(QStringLiteral("Merged")));
    underCap = std::max(underCap, peak);
    EXPECT_FALSE(runSampled(sync().pull(kPeer, QStringLiteral("123456")), peak).startsWith(QStringLiteral("Pulled")));
    underCap = std::max(underCap, peak);
    std::cout << "ANSWER CAP resident set: peak while answered with 500 MiB without a length " << underCap / kMiB
              << " MiB (+" << (underCap - idle) / kMiB << " MiB)\n";
    EXPECT_LT(underCap - idle, 100 * kMiB);

    std::cout << "ANSWER CAP resident set: idle " << idle / kMiB << " MiB, peak while answered with 700 MiB "
              << worst / kMiB << " MiB (+" << (worst - idle) / kMiB << " MiB)\n";
    RecordProperty("peak_over_idle_mib", int((worst - idle) / kMiB));
    EXPECT_LT(worst - idle, 50 * kMiB);
}

// A file under the cap arrives whole under its name, through a temporary file beside it; a
// short answer over its own cap (an /info of a megabyte) is refused too.
TEST_F(SyncAnswerCapTest, AFileUnderTheCapIsKeptWholeAndShortAnswersHaveTheirOwnCap)
{
    StreamingPeer peer(port);
    ASSERT_TRUE(peer.listening);
    const QString art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
    peer.answers[QStringLiteral("/merge")] = {0, true, text(QJsonObject{})};
    peer.answers[QStringLiteral("/assets")] = {0, true, R"([{"p":"art/sub/big.bin","s":3145728,"m":1000}])"};
    peer.answers[QStringLiteral("/asset")] = {3 * kMiB, false, {}};
    EXPECT_EQ(blockOn(sync().merge(kPeer, QStringLiteral("123456"), false)),
              QStringLiteral("Merged \u2014 0 record(s) updated here, 1 file(s) exchanged."));
    EXPECT_EQ(filesUnder(art), QStringList{QStringLiteral("sub/big.bin")});
    EXPECT_EQ(readFile(QDir(art).filePath(QStringLiteral("sub/big.bin"))), QByteArray(3 * kMiB, 'x'));
    EXPECT_EQ(modifiedMs(QDir(art).filePath(QStringLiteral("sub/big.bin"))), 1000);

    peer.answers[QStringLiteral("/info")] = {kMiB, false, {}};
    QNetworkAccessManager network;
    SyncClient client(network, kPeer, QStringLiteral("123456"), port);
    try {
        blockOn(client.request("GET", QStringLiteral("/info"), std::chrono::seconds(5)));
        ADD_FAILURE() << "a megabyte of /info was read";
    } catch (const SyncError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("the other device's answer is larger than 64 KiB, so none of it was used"));
    }
}

// An asset answer that stops half-way, announced at its full length or sent without one and
// cut where the list says the file goes on, replaces nothing and leaves nothing: the file here
// (when there is one) stays as it was, and the next sync fetches the whole file.
TEST_F(SyncAnswerCapTest, AnAssetAnswerCutHalfWayReplacesNothingAndIsFetchedAgain)
{
    StreamingPeer peer(port);
    ASSERT_TRUE(peer.listening);
    const QString art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
    const QString pic = QDir(art).filePath(QStringLiteral("pic.png"));
    peer.answers[QStringLiteral("/merge")] = {0, true, text(QJsonObject{})};
    peer.answers[QStringLiteral("/assets")] = {0, true, R"([{"p":"art/pic.png","s":4000,"m":2000}])"};
    const QByteArray old(3000, 'o');
    struct Case {
        const char *name;
        bool existing;
        bool announced;
    };
    for (const Case c : {Case{"new, announced", false, true}, Case{"new, no length", false, false},
                         Case{"existing, announced", true, true}, Case{"existing, no length", true, false}}) {
        QDir(art).removeRecursively();
        if (c.existing) {
            writeFile(pic, old);
            QFile f(pic);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                f.setFileTime(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), QFileDevice::FileModificationTime));
        }
        StreamingPeer::Answer cut{4000, c.announced, {}};
        cut.cutAt = 2000;
        peer.answers[QStringLiteral("/asset")] = cut;
        EXPECT_EQ(blockOn(sync().merge(kPeer, QStringLiteral("123456"), false)),
                  QStringLiteral("Merged \u2014 0 record(s) updated here, 0 file(s) exchanged."))
            << c.name;
        EXPECT_EQ(filesUnder(art), c.existing ? QStringList{QStringLiteral("pic.png")} : QStringList{}) << c.name;
        if (c.existing)
            EXPECT_EQ(readFile(pic), old) << c.name;

        peer.answers[QStringLiteral("/asset")] = {4000, c.announced, {}};
        EXPECT_EQ(blockOn(sync().merge(kPeer, QStringLiteral("123456"), false)),
                  QStringLiteral("Merged \u2014 0 record(s) updated here, 1 file(s) exchanged."))
            << c.name;
        EXPECT_EQ(readFile(pic), QByteArray(4000, 'x')) << c.name;
        EXPECT_EQ(filesUnder(art), QStringList{QStringLiteral("pic.png")}) << c.name;
    }
}

} // namespace
