// The picture tile the note editor and the note viewer show, and the stamp of a note's last
// change they both print.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>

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

} // namespace vexo::noteparts
