/*
 * Slides a child panel in from one edge of its host while a backdrop over the whole host darkens
 * with it. One number, m_t from 0 (out of sight) to 1 (fully in), drives both the panel's position
 * and the backdrop's darkness; open() and close() aim the animation at 1 or 0. An event filter
 * keeps the widget as large as its host.
 */
#include "ui/shell/side_panel.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vexo {

namespace {
class PanelBody : public QWidget {
public:
    PanelBody(Qt::Edge edge, QWidget *parent) : QWidget(parent), m_edge(edge) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Vexo::bg2);
        p.fillRect(m_edge == Qt::RightEdge ? QRect(0, 0, 1, height()) : QRect(width() - 1, 0, 1, height()), Vexo::line);
    }

private:
    Qt::Edge m_edge;
};
} // namespace

SidePanel::SidePanel(Qt::Edge edge, int width, QWidget *host) : QWidget(host), m_edge(edge), m_width(width)
{
    m_panel = new PanelBody(edge, this);
    auto *lay = new QVBoxLayout(m_panel);
    lay->setContentsMargins(0, 0, 0, 0);
    m_anim.setDuration(220);
    m_anim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        place();
        update();
    });
    // finished comes only when a run reaches its end, so reopening during a close emits no
    // closed().
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        if (!m_open) {
            hide();
            Q_EMIT closed();
        }
    });
    host->installEventFilter(this);
    hide();
}

void SidePanel::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_panel->layout()->addWidget(content);
}

void SidePanel::open()
{
    if (m_open)
        return;
    m_open = true;
    setGeometry(parentWidget()->rect());
    show();
    raise();
    m_anim.stop();
    // Starting from the current m_t lets a reversal continue from where the panel stands instead
    // of jumping.
    m_anim.setStartValue(m_t);
    m_anim.setEndValue(1.0);
    m_anim.start();
    Q_EMIT opened();
}

void SidePanel::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_anim.stop();
    m_anim.setStartValue(m_t);
    m_anim.setEndValue(0.0);
    m_anim.start();
}

void SidePanel::place()
{
    const int w = qMin(m_width, width());
    // With a host 800 wide, w 320 and m_t 0.5, 160 shows: x is 640 on the right edge or -160 on
    // the left.
    const int shown = int(w * m_t);
    const int x = m_edge == Qt::RightEdge ? width() - shown : shown - w;
    m_panel->setGeometry(x, 0, w, height());
}

bool SidePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void SidePanel::mousePressEvent(QMouseEvent *e)
{
    // Presses that the panel's own widgets ignore travel up to here too, so only those outside the
    // panel may close it.
    if (!m_panel->geometry().contains(e->position().toPoint()))
        close();
}

void SidePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(120 * m_t)));
}

} // namespace vexo
