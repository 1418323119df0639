// A small turning ring for the send button and the "Reading…" chip.
#pragma once

#include <QTimer>
#include <QWidget>

namespace vexo {

class AssistantSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AssistantSpinner(int size, QWidget *parent = nullptr);
    void setColor(const QColor &c) { m_color = c; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    int m_angle = 0;
    QColor m_color;
    QTimer m_timer;
};

} // namespace vexo
