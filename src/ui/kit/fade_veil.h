// A cross-fade without an offscreen layer. Laid over content that sits on one plain colour, it
// shows that content at a given opacity by covering it with the colour at the rest, then draws an
// optional picture (what was there before) at its own opacity on top. The same pixels as an
// opacity effect on the content, without the effect's copy of the content every frame: a
// window-sized fade held two or three window-sized images at once.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace vexo {

class FadeVeil : public QWidget {
public:
    explicit FadeVeil(QWidget *parent);

    // The plain colour the content is drawn on.
    void setGround(const QColor &ground);
    // Drawn on top at `pictureOpacity`, its top-left at `at`; a null pixmap for none.
    void setPicture(const QPixmap &picture, QPoint at = {});
    // `contentOpacity` 1 leaves the content as it is; 0 hides it under the ground.
    void setLevels(double contentOpacity, double pictureOpacity = 0);
    // Drops the picture and hides the veil.
    void clear();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_ground;
    QPixmap m_picture;
    QPoint m_pictureAt;
    double m_content = 1;
    double m_pictureLevel = 0;
};

} // namespace vexo
