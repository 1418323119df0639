// A message at the bottom of the window with an action ("Undo") and a dismiss button. It stays
// until the user uses either, until another such message replaces it, or, when `ms` is given,
// for `ms` milliseconds with the pointer off it; plain messages raised meanwhile wait behind it
// (ui/widgets/snack_queue.h). `onGone` runs once when it goes without its action.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <functional>

class QPushButton;
class QLabel;
class QTimer;

namespace vexo {

class ActionSnack : public QFrame {
    Q_OBJECT
public:
    ActionSnack(QWidget *window, const QString &text, const QString &action, std::function<void()> onAction, int ms = 0,
                std::function<void()> onGone = {});
    ~ActionSnack() override;
    QLabel *label() const { return m_label; }
    // The time it has left with the pointer off it (0: no end of its own).
    int timeLeft() const;
    // Moves its clock on by `ms` as if that long went by, while the pointer is off it (tests).
    void pass(int ms);
    // Goes without its action.
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void place();
    void countDown();
    void pause();
    QLabel *m_label;
    QPushButton *m_action;
    QPushButton *m_dismiss;
    std::function<void()> m_onGone;
    QTimer *m_life = nullptr;
    QElapsedTimer m_since; // how long the countdown has run since it last started
    int m_left = 0;
};

// Shows the message for the window holding `anchor` in place of the one with an action on show:
// the snack, or null when the anchor is gone.
ActionSnack *showActionSnack(QWidget *anchor, const QString &text, const QString &action,
                             std::function<void()> onAction, int ms = 0, std::function<void()> onGone = {});

} // namespace vexo
