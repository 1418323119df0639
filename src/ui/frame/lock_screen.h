// The app lock's views: the gate that shows either the lock screen or the shell, the lock
// screen with its padlock, and the circular reveal that uncovers the shell after unlocking.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace vexo {

class Padlock : public QWidget {
    Q_OBJECT
public:
    explicit Padlock(QWidget *parent = nullptr);
    void setValue(double v); // 0 closed .. 1 open
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_v = 0;
};

class LockScreen : public QWidget {
    Q_OBJECT
public:
    explicit LockScreen(QWidget *parent = nullptr);

    static constexpr int kOpenMs = 300;

    QLineEdit *codeField() const { return m_field; }
    QString errorText() const;
    bool isBusy() const { return m_busy; }
    int checksStarted() const { return m_checks; }

    void submit();

protected:
    void showEvent(QShowEvent *) override;

private:
    void release();
    void setBusy(bool busy);
    void setError(const QString &text);

    QWidget *m_content;
    Padlock *m_padlock;
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_button;
    QVariantAnimation *m_open;
    class OpenEffect *m_effect = nullptr;
    bool m_busy = false;
    bool m_opening = false;
    bool m_askedBiometric = false;
    int m_checks = 0;
};

// Paints the page colour over the shell with a growing round hole, fading out at the end, and
// swallows pointer events until it is done.
class RevealCover : public QWidget {
    Q_OBJECT
public:
    explicit RevealCover(QWidget *parent);
    static constexpr int kRevealMs = 420;
    void start(std::function<void()> onDone);
    double progress() const { return m_t; }
    // The hole's radius for a size at an eased progress t.
    static double radiusFor(double t, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation *m_anim;
    double m_t = 0;
};

class LockGate : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    explicit LockGate(Factory child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isRevealing() const { return m_cover != nullptr; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void onLocked(bool locked);
    void rebuild();
    // Hides every other window of the app (editors, dialogs, pop-ups) while locked and brings
    // them back as they were once the reveal is over.
    void hideOtherWindows();
    void restoreOtherWindows();

    Factory m_factory;
    QList<QPointer<QWidget>> m_hiddenWindows;
    bool m_locked;
    bool m_revealing = false;
    QPointer<LockScreen> m_lock;
    QPointer<QWidget> m_child;
    QPointer<RevealCover> m_cover;
};

} // namespace vexo
