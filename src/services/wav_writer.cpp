#include "services/wav_writer.h"

#include <QtEndian>

namespace vexo {

namespace {
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
} // namespace

WavWriter::WavWriter(int sampleRate, int channels, int bitsPerSample, QObject *parent)
    : QIODevice(parent), m_rate(sampleRate), m_channels(channels), m_bits(bitsPerSample)
{
}

WavWriter::~WavWriter()
{
    if (m_file.isOpen())
        finish();
}

QByteArray WavWriter::header(quint32 dataBytes) const
{
    const quint16 block = quint16(m_channels * m_bits / 8);
    QByteArray h;
    h.reserve(44);
    h.append("RIFF", 4);
    put32(h, 36 + dataBytes);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, quint16(m_channels));
    put32(h, quint32(m_rate));
    put32(h, quint32(m_rate) * block);
    put16(h, block);
    put16(h, quint16(m_bits));
    h.append("data", 4);
    put32(h, dataBytes);
    return h;
}

bool WavWriter::begin(const QString &path)
{
    if (m_file.isOpen())
        finish();
    m_file.setFileName(path);
    m_bytes = 0;
    m_headerBytes = 0;
    m_paused = false;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) || m_file.write(header(0)) != 44) {
        setErrorString(m_file.errorString());
        m_file.close();
        return false;
    }
    return open(QIODevice::WriteOnly);
}

qint64 WavWriter::writeData(const char *data, qint64 len)
{
    if (m_paused)
        return len;
    // The data chunk's size is a 32-bit field: past it (about 37 hours here) samples are dropped.
    const qint64 room = qint64(0xFFFFFFFFu) - 36 - m_bytes;
    const qint64 n = std::min(len, std::max<qint64>(0, room & ~qint64(1)));
    if (n > 0) {
        const qint64 written = m_file.write(data, n);
        if (written < 0) {
            setErrorString(m_file.errorString());
            return -1;
        }
        m_bytes += written;
    }
    if (m_bytes - m_headerBytes >= qint64(m_rate) * frameBytes() * kHeaderEverySeconds)
        updateHeader(); // a failure here is the next write's or finish's to report
    return len;
}

bool WavWriter::updateHeader()
{
    const qint64 frame = frameBytes();
    const qint64 whole = frame > 0 ? m_bytes - m_bytes % frame : m_bytes;
    const qint64 end = m_file.pos();
    bool ok = m_file.seek(0) && m_file.write(header(quint32(whole))) == 44;
    ok = m_file.seek(end) && ok;
    ok = m_file.flush() && ok; // on disk, where a reader (or what is left after a crash) finds it
    m_headerBytes = m_bytes;
    return ok;
}

bool WavWriter::finish()
{
    if (!m_file.isOpen())
        return false;
    // A sample cut in half by the end of the stream is dropped so the data stays whole frames.
    const qint64 frame = frameBytes();
    bool ok = true;
    if (frame > 0 && m_bytes % frame) {
        m_bytes -= m_bytes % frame;
        ok = m_file.resize(44 + m_bytes);
    }
    ok = m_file.seek(0) && m_file.write(header(quint32(m_bytes))) == 44 && ok;
    ok = m_file.flush() && ok;
    if (!ok)
        setErrorString(m_file.errorString());
    m_file.close();
    close();
    return ok;
}

} // namespace vexo
