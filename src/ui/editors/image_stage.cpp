/*
 * Opens a modal black card and fills it with one widget that draws a picture at the largest size
 * that fits, times a zoom factor, shifted by a drag offset. Wheel and mouse events change only the
 * zoom and the offset and ask for a repaint; painting then works out the placement afresh, so a
 * resize needs no bookkeeping. The close button stays outside the layout, and an event filter on
 * the card moves it whenever the card's size changes.
 */
#include "ui/editors/image_stage.h"
#include "ui/editors/note_thumb.h"
#include "ui/kit/vexo_modal.h"

#include "core/app_db.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"

#include <QFrame>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vexo {

using namespace noteparts;

namespace {
class ImageStage : public QWidget {
public:
    ImageStage(const QString &path, QWidget *parent) : QWidget(parent)
    {
        QImageReader r(path);
        // Turns the picture as its orientation tag says, since cameras often store an upright
        // photo lying on its side.
        r.setAutoTransform(true);
        m_image = r.read();
        setObjectName(QStringLiteral("imageStage"));
    }
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 4000 x 3000 picture in an 800 x 800 widget fits as 800 x 600; at zoom 1.5 it is drawn
        // 1200 x 900 around the shifted centre.
        const QSizeF fit = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
        const QPointF c = QPointF(width() / 2.0, height() / 2.0) + m_pan;
        p.drawImage(QRectF(c.x() - fit.width() / 2, c.y() - fit.height() / 2, fit.width(), fit.height()), m_image);
    }
    void wheelEvent(QWheelEvent *e) override
    {
        const double step = e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        // Steps up and down are inverse, so they cancel out until a limit cuts one short: from 1.0
        // the twelfth step up stops at 5.0.
        m_zoom = std::clamp(m_zoom * step, 0.5, 5.0);
        update();
    }
    // Drags add up from here; without a fresh start the first move would jump by the distance from
    // the previous drag.
    void mousePressEvent(QMouseEvent *e) override { m_last = e->position(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton) {
            m_pan += e->position() - m_last;
            m_last = e->position();
            update();
        }
    }

private:
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_last;
};
} // namespace

void showImageLarge(QWidget *parent, const QString &path)
{
    auto *dlg = new VexoModal(parent, 0.8);
    dlg->setObjectName(QStringLiteral("imageLarge"));
    dlg->setFillWindow(true);
    dlg->card()->setStyleSheet(QStringLiteral("QFrame#vexoModalCard { background: black; border: none; }"));
    auto *lay = new QVBoxLayout(dlg->card());
    lay->setContentsMargins(0, 0, 0, 0);
    auto *stage = new ImageStage(path, dlg->card());
    lay->addWidget(stage);
    auto *close = new QToolButton(dlg->card());
    close->setIcon(glyphIcon(QStringLiteral("close"), QColor(Qt::white)));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,30); border-radius: 18px; }"));
    QObject::connect(close, &QToolButton::clicked, dlg, &QDialog::reject);
    // Kept 8 from the top-right corner whatever the size.
    class Corner : public QObject {
    public:
        Corner(QWidget *host, QWidget *button) : QObject(host), m_button(button) { host->installEventFilter(this); }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Resize) {
                auto *host = static_cast<QWidget *>(o);
                m_button->move(host->width() - m_button->width() - 8, 8);
                m_button->raise();
            }
            // The card must still get its own resize, so the event is only observed.
            return false;
        }
        QWidget *m_button;
    };
    new Corner(dlg->card(), close);
    runLogged(runModal(dlg));
}

} // namespace vexo
