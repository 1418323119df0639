// The microphone, behind a small interface so that the meetings section can be driven by a fake.
// The real one records the default input as 16 kHz mono signed 16-bit PCM into a WAV file.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace vexo {

class RecorderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the microphone check found.
enum class MicCheck {
    ready,    // go ahead; a start that still fails says why
    noDevice, // the system has no audio input
    refused,  // the system refused access to it
};

class AudioRecorder {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kChannels = 1;
    static constexpr int kBitsPerSample = 16;

    virtual ~AudioRecorder() = default;
    virtual QCoro::Task<MicCheck> check() = 0;
    // Starts writing to `path`; throws RecorderError when it cannot.
    virtual QCoro::Task<> start(QString path) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // Ends the recording: the written file's path, or none when nothing was being recorded.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
};

// The default input through Qt Multimedia, unless a stand-in was put in its place.
std::unique_ptr<AudioRecorder> makeMicRecorder();
// What makeMicRecorder makes while set: the random-input soak records nothing real.
void setMicRecorderFactory(std::function<std::unique_ptr<AudioRecorder>()> factory);

} // namespace vexo
