#include "ui/kit/fade_veil.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace vexo {

FadeVeil::FadeVeil(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void FadeVeil::setGround(const QColor &ground)
{
    m_ground = ground;
    update();
}

void FadeVeil::setPicture(const QPixmap &picture, QPoint at)
{
    m_picture = picture;
    m_pictureAt = at;
    update();
}

void FadeVeil::setLevels(double contentOpacity, double pictureOpacity)
{
    m_content = std::clamp(contentOpacity, 0.0, 1.0);
    m_pictureLevel = std::clamp(pictureOpacity, 0.0, 1.0);
    update();
}

void FadeVeil::clear()
{
    hide();
    m_picture = QPixmap();
    m_content = 1;
    m_pictureLevel = 0;
}

void FadeVeil::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // Content c (coverage a) at opacity o over ground g is g(1 - a·o) + c·a·o; the content drawn
    // as it is and then the ground at 1 - o over it gives the same.
    if (m_content < 1) {
        QColor veil = m_ground;
        veil.setAlphaF(float(m_ground.alphaF() * (1 - m_content)));
        p.fillRect(e->rect(), veil);
    }
    if (!m_picture.isNull() && m_pictureLevel > 0) {
        p.setOpacity(m_pictureLevel);
        p.drawPixmap(m_pictureAt, m_picture);
    }
}

} // namespace vexo
