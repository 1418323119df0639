// The transcript of the selected meeting: a read-only text browser that keeps a picture of what
// it shows. A transcript is one block of tens of kilobytes, and painting it shapes that block
// again every time; a repaint without a change to the transcript, its scroll, size, selection
// or colours draws the kept picture instead. After a change it paints as a text browser does
// and takes a new picture once it has been still for a moment; while it has the focus (the
// caret blinks) it keeps none.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QTextBrowser>
#include <QTimer>

namespace vexo {

class MeetingTranscript : public QTextBrowser {
    Q_OBJECT
public:
    explicit MeetingTranscript(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    struct Shown {
        QSize size;
        qreal dpr = 0;
        int x = 0, y = 0;
        int selectionStart = 0, selectionEnd = 0;
        qint64 palette = 0;
        bool enabled = false, active = false;
        bool operator==(const Shown &) const = default;
    };
    Shown shownNow() const;
    void keepPicture();

    QPixmap m_kept;
    Shown m_shown;
    bool m_stale = true;
    bool m_painting = false;
    QTimer m_keep;
};

} // namespace vexo
