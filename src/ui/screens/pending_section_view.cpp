/*
 * Lays out the section title, a painted disc with the glyph, a heading and a note, with the label
 * and glyph looked up from the view index. The widgets are made once in the constructor; a resize
 * only sets new margins.
 */
#include "ui/screens/pending_section_view.h"

#include "ui/icons.h"
#include "ui/shell/nav_model.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vexo {

namespace {

// The round badge that carries the section's glyph.
class GlyphDisc : public QWidget {
public:
    GlyphDisc(const QString &glyph, QWidget *parent) : QWidget(parent), m_glyph(glyph) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = Vexo::purpleHi;
        wash.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(rect());
        QColor ring = Vexo::purpleHi;
        ring.setAlphaF(0.25);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the ellipse is drawn in by half a pixel. On the 72
        // px disc it runs from 0.5 to 71.5 and the ring is not cut off at the edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setFont(iconFont(32));
        // Text is drawn in the pen's colour; without this the glyph would come out as faint as the
        // ring.
        p.setPen(Vexo::purpleHi);
        p.drawText(rect(), Qt::AlignCenter, glyphText(m_glyph));
    }

private:
    QString m_glyph;
};

} // namespace

PendingSectionView::PendingSectionView(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    setObjectName(QStringLiteral("pendingSection"));
    auto *lay = new QVBoxLayout(this);
    // A first value only: resizeEvent() replaces it with margins worked out for the widget itself.
    lay->setContentsMargins(vPadFor(false));
    lay->setSpacing(0);

    auto *title = new QLabel(viewLabel(index), this);
    title->setObjectName(QStringLiteral("sectionTitle"));
    setTextRole(title, TextRole::headlineMedium);
    lay->addWidget(title);
    // Together with the stretch of 3 at the end this puts the group a little above the middle: of
    // 500 px to spare, 200 go here and 300 below.
    lay->addStretch(2);

    auto *disc = new GlyphDisc(viewIcon(index), this);
    lay->addWidget(disc, 0, Qt::AlignHCenter);
    lay->addSpacing(16);

    auto *head = new QLabel(QStringLiteral("%1 is on its way").arg(viewLabel(index)), this);
    setTextRole(head, TextRole::titleLarge);
    head->setAlignment(Qt::AlignCenter);
    lay->addWidget(head);
    lay->addSpacing(6);

    auto *note =
        new QLabel(QStringLiteral("This section is not part of this build yet. Everything you keep elsewhere in "
                                  "the app is safe, and the rest of the sections work as usual."),
                   this);
    setTextRole(note, TextRole::muted);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    // The same width has to go into the height calculation that follows, or the wrapped text and
    // its height no longer agree.
    note->setFixedWidth(420);
    // a centred item gets its size hint, not its height for the width: give it the wrapped height
    note->setMinimumHeight(note->heightForWidth(420));
    lay->addWidget(note, 0, Qt::AlignHCenter);
    lay->addStretch(3);
}

void PendingSectionView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layout()->setContentsMargins(vPad(this));
}

} // namespace vexo
