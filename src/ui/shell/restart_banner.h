// A strip across the top of the window while editing is paused for a restart (the data folder
// was moved): it says so and offers the restart.
#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

namespace vexo {

class RestartBanner : public QFrame {
    Q_OBJECT
public:
    explicit RestartBanner(std::function<void()> restart, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void build();
    void follow(const QVariant &refusal);

    std::function<void()> m_restartNow;
    QLabel *m_text = nullptr;
    QPushButton *m_restart = nullptr;
};

} // namespace vexo
