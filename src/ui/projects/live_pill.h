// The count of live projects in the section header.
#pragma once

#include <QWidget>

namespace vexo {

// "n live" in the ok colour, in a pill.
class LivePill : public QWidget {
    Q_OBJECT
public:
    explicit LivePill(QWidget *parent = nullptr);
    void setCount(int n);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
};

} // namespace vexo
