// The microphone recorder over its module: the module's entry points are all there, a missing
// module is a refusal in words rather than a crash, and with no input device nothing is written.
#include "core/async.h"
#include "core/modules.h"
#include "modules/audio/mic_api.h"
#include "services/audio_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;

TEST(MicRecorder, TheModuleHasEveryEntryPoint)
{
    for (const char *symbol :
         {kVexoMicHasInput, kVexoMicCheck, kVexoMicOpen, kVexoMicSuspend, kVexoMicResume, kVexoMicClose}) {
        const modules::Entry e = modules::resolve(QString::fromLatin1(kVexoMicModule), symbol);
        EXPECT_NE(e.fn, nullptr) << symbol << ": " << e.error.toStdString();
    }
}

TEST(MicRecorder, WithoutItsModuleItRefusesInWords)
{
    QTemporaryDir empty, out;
    const QString saved = modules::folder();
    modules::setFolder(empty.path());
    auto recorder = makeMicRecorder();
    EXPECT_EQ(blockOn(recorder->check()), MicCheck::ready); // so that the start says what is missing
    const QString path = QDir(out.path()).filePath(QStringLiteral("a.wav"));
    try {
        blockOn(recorder->start(path));
        ADD_FAILURE() << "started without its module";
    } catch (const RecorderError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The audio module could not be loaded")))
            << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(blockOn(recorder->stop()), std::nullopt);
    modules::setFolder(saved);
}

TEST(MicRecorder, WithNoInputDeviceNothingIsWritten)
{
    auto recorder = makeMicRecorder();
    if (blockOn(recorder->check()) == MicCheck::ready)
        GTEST_SKIP() << "this machine has a microphone";
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("a.wav"));
    try {
        blockOn(recorder->start(path));
        ADD_FAILURE() << "started without a microphone";
    } catch (const RecorderError &e) {
        EXPECT_STREQ(e.what(), "no microphone found");
    }
    EXPECT_FALSE(QFile::exists(path));
    blockOn(recorder->pause()); // nothing open: no effect
    EXPECT_EQ(blockOn(recorder->stop()), std::nullopt);
}
