// The default microphone through Qt Multimedia; see mic_api.h.
#include "modules/audio/mic_api.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

extern "C" Q_DECL_EXPORT int vexo_mic_has_input() { return QMediaDevices::defaultAudioInput().isNull() ? 0 : 1; }

namespace {

QAudioFormat pcm16(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

int check(const QAudioDevice &device, const QAudioFormat &format)
{
    // Tested first, so that a missing microphone is reported as such and not as an unsupported
    // format.
    if (device.isNull())
        return kVexoMicNoDevice;
    return device.isFormatSupported(format) ? 0 : kVexoMicFormat;
}

} // namespace

extern "C" Q_DECL_EXPORT int vexo_mic_check(int sampleRate, int channels)
{
    return check(QMediaDevices::defaultAudioInput(), pcm16(sampleRate, channels));
}

extern "C" Q_DECL_EXPORT void *vexo_mic_open(QIODevice *sink, int sampleRate, int channels, int *error)
{
    // The default input is looked up anew, and may have changed since an earlier vexo_mic_check,
    // so the check is repeated here.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    const QAudioFormat format = pcm16(sampleRate, channels);
    // `error` must not be null: it is written on every call, with 0 on success.
    if ((*error = check(device, format)) != 0)
        return nullptr;
    // It has no parent, so the caller owns it until vexo_mic_close.
    auto *source = new QAudioSource(device, format);
    source->start(sink);
    // start() returns nothing here; a failed start shows in error().
    if (source->error() != QAudio::NoError) {
        source->stop();
        delete source;
        *error = kVexoMicOpenFailed;
        return nullptr;
    }
    return source;
}

// `mic` must come from vexo_mic_open and not be closed yet, as the cast checks nothing; the same
// holds for resume and close.
extern "C" Q_DECL_EXPORT void vexo_mic_suspend(void *mic) { static_cast<QAudioSource *>(mic)->suspend(); }

extern "C" Q_DECL_EXPORT void vexo_mic_resume(void *mic) { static_cast<QAudioSource *>(mic)->resume(); }

extern "C" Q_DECL_EXPORT void vexo_mic_close(void *mic)
{
    auto *source = static_cast<QAudioSource *>(mic);
    source->stop();
    delete source;
}
