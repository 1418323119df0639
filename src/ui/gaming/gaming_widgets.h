// Small views of the game library's header: the size switch and a spinning progress circle.
#pragma once

#include <QTimer>
#include <QWidget>

class QToolButton;

namespace vexo {

// Three segments "s", "m", "l" with picture-size icons; at most one is selected (none for a
// size word it does not know). Choosing one emits chosen(); the owner sets the selection.
class CoverSizeSwitch : public QWidget {
    Q_OBJECT
public:
    explicit CoverSizeSwitch(QWidget *parent = nullptr);
    void setSize(const QString &size);
    QString selected() const; // "" when none is
    QToolButton *segment(int i) const { return m_segments[i]; }

Q_SIGNALS:
    void chosen(QString size);

private:
    void restyle();
    QToolButton *m_segments[3];
    QString m_current;
};

class GamingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit GamingSpinner(int size = 16, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    int m_phase = 0;
    QTimer m_timer;
};

} // namespace vexo
