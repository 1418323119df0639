#include "services/audio_recorder.h"

#include "services/wav_writer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace vexo {

namespace {

class MicRecorder : public AudioRecorder {
public:
    ~MicRecorder() override { halt(); }

    QCoro::Task<bool> hasPermission() override { co_return !QMediaDevices::defaultAudioInput().isNull(); }

    QCoro::Task<> start(QString path) override
    {
        halt();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            throw RecorderError("no microphone found");
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            throw RecorderError("the microphone cannot record 16 kHz mono audio");
        m_writer = std::make_unique<WavWriter>(kSampleRate, kChannels, kBitsPerSample);
        if (!m_writer->begin(path))
            throw RecorderError(m_writer->errorString().toStdString());
        m_source = std::make_unique<QAudioSource>(device, format);
        m_source->start(m_writer.get());
        if (m_source->error() != QAudio::NoError) {
            halt();
            throw RecorderError("the microphone could not be opened");
        }
        co_return;
    }

    QCoro::Task<> pause() override
    {
        if (m_source)
            m_source->suspend();
        if (m_writer)
            m_writer->setPaused(true);
        co_return;
    }

    QCoro::Task<> resume() override
    {
        if (m_writer)
            m_writer->setPaused(false);
        if (m_source)
            m_source->resume();
        co_return;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!m_writer)
            co_return std::nullopt;
        const QString path = m_writer->path();
        halt();
        co_return path;
    }

private:
    void halt()
    {
        if (m_source)
            m_source->stop();
        m_source.reset();
        if (m_writer)
            m_writer->finish();
        m_writer.reset();
    }

    std::unique_ptr<WavWriter> m_writer;
    std::unique_ptr<QAudioSource> m_source;
};

} // namespace

std::unique_ptr<AudioRecorder> makeMicRecorder() { return std::make_unique<MicRecorder>(); }

} // namespace vexo
