#include "ui/meetings/meeting_transcript.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace vexo {

MeetingTranscript::MeetingTranscript(QWidget *parent) : QTextBrowser(parent)
{
    // Any change to the text, its formats or its layout (a new width, font or margin) paints anew.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_stale = true; });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this] { m_stale = true; });
    // Long enough that scrolling does not take a picture per step.
    m_keep.setSingleShot(true);
    m_keep.setInterval(300);
    connect(&m_keep, &QTimer::timeout, this, &MeetingTranscript::keepPicture);
}

MeetingTranscript::Shown MeetingTranscript::shownNow() const
{
    const QTextCursor c = textCursor();
    return {viewport()->size(),
            viewport()->devicePixelRatioF(),
            horizontalScrollBar()->value(),
            verticalScrollBar()->value(),
            c.selectionStart(),
            c.selectionEnd(),
            qint64(palette().cacheKey()),
            isEnabled(),
            isActiveWindow()};
}

void MeetingTranscript::paintEvent(QPaintEvent *e)
{
    if (m_painting || hasFocus() || m_stale || m_kept.isNull() || shownNow() != m_shown) {
        QTextBrowser::paintEvent(e);
        if (!m_painting && !hasFocus())
            m_keep.start();
        return;
    }
    QPainter p(viewport());
    p.drawPixmap(0, 0, m_kept);
}

void MeetingTranscript::keepPicture()
{
    // Taken outside a paint: a widget cannot render itself while it paints.
    if (hasFocus() || !isVisible())
        return;
    const Shown now = shownNow();
    QPixmap picture(now.size * now.dpr);
    picture.setDevicePixelRatio(now.dpr);
    picture.fill(Qt::transparent);
    m_stale = false; // a layout that the paint itself finishes marks it stale again
    m_painting = true;
    viewport()->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    m_painting = false;
    m_kept = picture;
    m_shown = now;
}

} // namespace vexo
