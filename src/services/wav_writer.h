// Writes PCM audio to a WAV file as it arrives: a 44-byte header whose RIFF and data sizes are
// filled in when the recording ends, so a file cut off by a crash still holds its samples.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

namespace vexo {

class WavWriter : public QIODevice {
    Q_OBJECT
public:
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

    QFile m_file;
    int m_rate, m_channels, m_bits;
    qint64 m_bytes = 0;
    bool m_paused = false;
};

} // namespace vexo
