// The record controls at the right of the meetings header: "Record" while idle; while recording,
// a red pill with the running clock, "Pause"/"Resume", "Stop & transcribe" and "Discard".
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vexo {

// The pill: a red dot (or a pause sign) and the elapsed "mm:ss", on a rounded red wash.
class RecordingPill : public QWidget {
    Q_OBJECT
public:
    explicit RecordingPill(QWidget *parent = nullptr);
    void setState(qint64 seconds, bool paused);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static const QColor kRed;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text = QStringLiteral("00:00");
    bool m_paused = false;
};

class RecordControls : public QWidget {
    Q_OBJECT
public:
    explicit RecordControls(QWidget *parent = nullptr);
    void setState(bool recording, bool paused, qint64 seconds);

    RecordingPill *pill() const { return m_pill; }

Q_SIGNALS:
    void recordAsked();
    void pauseAsked();
    void stopAsked();
    void discardAsked();

private:
    QPushButton *m_record;
    QWidget *m_running;
    RecordingPill *m_pill;
    QPushButton *m_pause;
    QPushButton *m_stop;
    QPushButton *m_discard;
};

} // namespace vexo
