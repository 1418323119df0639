// A panel that slides in from one edge of its host over a dimmed backdrop: the narrow layout's
// drawer (left) and the notification centre (right).
#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace vexo {

class SidePanel : public QWidget {
    Q_OBJECT
public:
    SidePanel(Qt::Edge edge, int width, QWidget *host);
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void open();
    void close();
    bool isOpen() const { return m_open; }
    QWidget *panel() const { return m_panel; }

Q_SIGNALS:
    void opened();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place();

    Qt::Edge m_edge;
    int m_width;
    QWidget *m_panel;
    QWidget *m_content = nullptr;
    QVariantAnimation m_anim;
    double m_t = 0;
    bool m_open = false;
};

} // namespace vexo
