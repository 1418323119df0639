// Pieces the note editor and the note viewer share: picture tiles, buttons, a scrolling column
// and the stamp of a note's last change.
#pragma once

#include "ui/kit/theme.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QScrollArea;
class QToolButton;

namespace vexo::noteparts {

// "dddd d MMMM · HH:mm" in US English.
QString stampText(const QDateTime &t);

// A picture cropped to fill a rounded square; a broken-picture tile when the file is gone.
class Thumb : public QWidget {
public:
    Thumb(const QString &path, int size, int radius, QWidget *parent);
    bool broken() const { return m_image.isNull(); }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QString m_path;
    int m_size;
    int m_radius;
    QImage m_image;
};

QToolButton *outlinedIconButton(const QString &glyph, const QString &tooltip);
QPushButton *plainButton(const QString &text, ButtonKind kind);
QScrollArea *scrollOf(QWidget *content);
QCoro::Task<> discardResult(QCoro::Task<int> t);

} // namespace vexo::noteparts
