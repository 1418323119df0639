// The countdown ring: a track, the part of the session gone by, and the time in the centre
// with a small caption under it.
#pragma once

#include <QWidget>

namespace vexo {

class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(QWidget *parent = nullptr);
    void setState(double fill, bool running, const QString &centre, const QString &caption);
    double fill() const { return m_fill; }
    bool running() const { return m_running; }
    QString centre() const { return m_centre; }
    QString caption() const { return m_caption; }
    QSize sizeHint() const override { return {190, 190}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_fill = 0;
    bool m_running = false;
    QString m_centre;
    QString m_caption;
};

} // namespace vexo
