// The recorder's WAV writer: header sizes fixed at the end, paused input dropped, and a file a
// standard reader accepts.
#include "services/wav_writer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

QByteArray tone(int frames, int offset)
{
    QByteArray out(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i)
        qToLittleEndian(qint16(8000 * std::sin((offset + i) * 2 * M_PI * 440 / 16000.0)), out.data() + 2 * i);
    return out;
}

// Feeds the writer in uneven pieces, as an audio source does.
void feed(WavWriter &w, const QByteArray &pcm)
{
    for (qsizetype at = 0; at < pcm.size(); at += 1001)
        ASSERT_EQ(w.write(pcm.mid(at, 1001)), std::min<qsizetype>(1001, pcm.size() - at));
}

TEST(WavWriter, WritesWholeFramesWithTheirSizesAndSkipsThePause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meeting_1.wav"));
    WavWriter w;
    ASSERT_TRUE(w.begin(path));
    feed(w, tone(16000, 0));
    w.setPaused(true);
    feed(w, tone(8000, 16000)); // arrives while paused: dropped
    w.setPaused(false);
    feed(w, tone(8000, 24000));
    w.write("\x01", 1); // half a sample at the very end
    ASSERT_TRUE(w.finish());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    ASSERT_EQ(b.size(), 44 + 24000 * 2);
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    EXPECT_EQ(b.left(4), "RIFF");
    EXPECT_EQ(u32(4), quint32(36 + 48000));
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);     // PCM
    EXPECT_EQ(u16(22), 1);     // mono
    EXPECT_EQ(u32(24), 16000); // samples per second
    EXPECT_EQ(u32(28), 32000); // bytes per second
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(b.mid(36, 4), "data");
    EXPECT_EQ(u32(40), 48000u);
    EXPECT_EQ(b.mid(44 + 32000, 2000), tone(8000, 24000).left(2000)); // resumed where the pause ended

    // A standard reader agrees, when there is one here.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed: the standard reader's check is skipped";
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, wave\nw = wave.open(sys.argv[1], 'rb')\n"
                                    "print(w.getsampwidth(), w.getframerate(), w.getnchannels(), w.getnframes(), "
                                    "len(w.readframes(w.getnframes())))"),
                     path});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("2 16000 1 24000 48000"));
}

TEST(WavWriter, TheHeaderKeepsUpWhileRecording)
{
    // What a crash would leave: the file as it stands, never finished.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meeting_2.wav"));
    WavWriter w;
    ASSERT_TRUE(w.begin(path));
    const int perUpdate = 16000 * WavWriter::kHeaderEverySeconds; // frames
    feed(w, tone(perUpdate / 2, 0));
    const auto onDisk = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray b = onDisk();
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 40), 0u); // not yet a whole update's worth
    feed(w, tone(perUpdate * 2, perUpdate / 2));
    b = onDisk();
    const quint32 data = qFromLittleEndian<quint32>(b.constData() + 40);
    EXPECT_GE(data, quint32(perUpdate * 2 * 2)); // at least the last update's samples
    EXPECT_LE(qint64(data), b.size() - 44);
    EXPECT_EQ(data % 2, 0u);
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 4), 36 + data);
    EXPECT_EQ(b.mid(44, 2000), tone(1000, 0)); // and the samples in place behind the header
}

TEST(WavWriter, AnUnwritableFolderFailsToBegin)
{
    WavWriter w;
    EXPECT_FALSE(w.begin(QStringLiteral("/nonexistent-folder/x/meeting.wav")));
    EXPECT_FALSE(w.errorString().isEmpty());
}

} // namespace
