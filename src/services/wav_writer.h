// Writes PCM audio to a WAV file as it arrives: a 44-byte header whose RIFF and data sizes are
// brought up to date every couple of seconds of audio and at the end, so a file cut off by a
// crash plays what was recorded up to the last update.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

namespace vexo {

class WavWriter : public QIODevice {
    Q_OBJECT
public:
    // Seconds of audio between two updates of the header's sizes.
    static constexpr int kHeaderEverySeconds = 2;

    explicit WavWriter(int sampleRate = 16000, int channels = 1, int bitsPerSample = 16, QObject *parent = nullptr);
    ~WavWriter() override;

    // Creates (or truncates) the file and writes the header; false with errorString() on failure.
    bool begin(const QString &path);
    // Writes the final sizes into the header and closes the file; false when that failed.
    bool finish();
    // While paused, arriving samples are dropped.
    void setPaused(bool paused) { m_paused = paused; }
    qint64 dataBytes() const { return m_bytes; }
    QString path() const { return m_file.fileName(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    QByteArray header(quint32 dataBytes) const;
    qint64 frameBytes() const { return qint64(m_channels) * m_bits / 8; }
    // Writes the sizes of the whole frames so far and goes on at the end; false when it failed.
    bool updateHeader();

    QFile m_file;
    int m_rate, m_channels, m_bits;
    qint64 m_bytes = 0;
    qint64 m_headerBytes = 0; // data bytes the header last said
    bool m_paused = false;
};

} // namespace vexo
