/*
 * Records the microphone into a WAV file through entry points looked up in a separate module.
 * start() checks the format, begins the file and then hands the writer to the module's open call;
 * pause() and resume() act on both the source and the writer. halt() is the one way down, shared
 * by stop(), a new start() and the destructor. makeMicRecorder() hands out this recorder unless a
 * factory is set.
 */
#include "services/audio_recorder.h"

#include "core/modules.h"
#include "modules/audio/mic_api.h"
#include "services/wav_writer.h"

namespace vexo {

namespace {

// The microphone module's entry points, or why it cannot be used.
struct Mic {
    VexoMicHasInput hasInput = nullptr;
    VexoMicCheck check = nullptr;
    VexoMicOpen open = nullptr;
    VexoMicControl suspend = nullptr, resume = nullptr, close = nullptr;
    // The first failed lookup's text. check() and start() call an entry point only while this is
    // empty.
    QString error;
};

// Looked up on each use (the module loads once): a recording keeps the entry points it started with.
Mic loadMic()
{
    Mic m;
    auto take = [&m](const char *symbol) {
        const modules::Entry e = modules::resolve(QString::fromLatin1(kVexoMicModule), symbol);
        if (!e.fn && m.error.isEmpty())
            m.error = e.error;
        return e.fn;
    };
    m.hasInput = reinterpret_cast<VexoMicHasInput>(take(kVexoMicHasInput));
    m.check = reinterpret_cast<VexoMicCheck>(take(kVexoMicCheck));
    m.open = reinterpret_cast<VexoMicOpen>(take(kVexoMicOpen));
    m.suspend = reinterpret_cast<VexoMicControl>(take(kVexoMicSuspend));
    m.resume = reinterpret_cast<VexoMicControl>(take(kVexoMicResume));
    m.close = reinterpret_cast<VexoMicControl>(take(kVexoMicClose));
    return m;
}

class MicRecorder : public AudioRecorder {
public:
    ~MicRecorder() override { halt(); }

    QCoro::Task<MicCheck> check() override
    {
        // Without its module the start says so; this desktop asks no permission of its own.
        const Mic m = loadMic();
        // The test of the error comes first so that hasInput, which may be null after a failed
        // lookup, is not called then.
        co_return !m.error.isEmpty() || m.hasInput() != 0 ? MicCheck::ready : MicCheck::noDevice;
    }

    QCoro::Task<> start(QString path) override
    {
        // A recording still running is ended first, because replacing m_writer would destroy the
        // writer its source was given.
        halt();
        const Mic m = loadMic();
        if (!m.error.isEmpty())
            throw RecorderError(m.error.toStdString());
        // Checked before the writer begins, so an unusable device or format does not touch the
        // file at path.
        throwOn(m.check(kSampleRate, kChannels));
        m_mic = m;
        m_writer = std::make_unique<WavWriter>(kSampleRate, kChannels, kBitsPerSample);
        if (!m_writer->begin(path))
            throw RecorderError(m_writer->errorString().toStdString());
        int error = 0;
        m_source = m_mic.open(m_writer.get(), kSampleRate, kChannels, &error);
        if (!m_source) {
            halt();
            // A null source with error still 0 must not reach throwOn as 0, which would return and
            // let start() look successful.
            throwOn(error ? error : kVexoMicOpenFailed);
        }
        co_return;
    }

    QCoro::Task<> pause() override
    {
        if (m_source)
            m_mic.suspend(m_source);
        if (m_writer)
            m_writer->setPaused(true);
        co_return;
    }

    QCoro::Task<> resume() override
    {
        // The reverse of pause(): the writer accepts data again before the source starts to
        // deliver it.
        if (m_writer)
            m_writer->setPaused(false);
        if (m_source)
            m_mic.resume(m_source);
        co_return;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!m_writer)
            co_return std::nullopt;
        // Read before halt(), which destroys the writer that knows the path.
        const QString path = m_writer->path();
        halt();
        co_return path;
    }

private:
    static void throwOn(int error)
    {
        switch (error) {
        case 0:
            return;
        case kVexoMicNoDevice:
            throw RecorderError("no microphone found");
        case kVexoMicFormat:
            throw RecorderError("the microphone cannot record 16 kHz mono audio");
        default:
            throw RecorderError("the microphone could not be opened");
        }
    }

    // The source is closed before the writer is finished and freed, since the module was given a
    // raw pointer to it. Both members are null afterwards, so a second call does nothing.
    void halt()
    {
        if (m_source)
            m_mic.close(m_source);
        m_source = nullptr;
        if (m_writer)
            m_writer->finish();
        m_writer.reset();
    }

    std::unique_ptr<WavWriter> m_writer;
    Mic m_mic;
    void *m_source = nullptr; // the module's open microphone
};

std::function<std::unique_ptr<AudioRecorder>()> &micFactory()
{
    static std::function<std::unique_ptr<AudioRecorder>()> factory;
    return factory;
}

} // namespace

std::unique_ptr<AudioRecorder> makeMicRecorder()
{
    // Looked up on each call, so a changed factory affects only recorders made later; an empty
    // function brings the real microphone back.
    if (micFactory())
        return micFactory()();
    return std::make_unique<MicRecorder>();
}

void setMicRecorderFactory(std::function<std::unique_ptr<AudioRecorder>()> factory)
{
    micFactory() = std::move(factory);
}

} // namespace vexo
