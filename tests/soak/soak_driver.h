// Seeded random input on the real main window, sent through the window system's queue as a
// person's would be: clicks and double clicks, right clicks, drags, wheel turns, keys (Escape,
// Enter, Tab, arrows), the app's shortcuts, typed text with commas, "=", emoji and right-to-left
// letters, the search palette, dialogs opened and cancelled, the window made narrow and wide.
// Each action is announced before it runs; the longest times the event loop did not turn are
// kept with the action that was running then.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <random>

class QWidget;
class QWindow;

namespace vexo::soak {

// One action's figure: the longest time the event loop waited while it ran (ms), or how far it
// raised the process's peak resident set (kB; a peak reached between two memory samples still
// names its cause).
struct ActionFigure {
    qint64 value = 0;
    int action = -1; // the action running then; -1 before the first
    QString what;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 statusKb(const char *key);

class SoakDriver : public QObject {
public:
    SoakDriver(QWidget *window, quint64 seed, int actions, QObject *parent = nullptr);

    // Announced before action `index` (from 1) runs.
    std::function<void(int index, const QString &what)> onAction;
    // Every `memoryEvery` actions, with the resident set in kB.
    std::function<void(int index, qint64 residentKb)> onMemory;
    int memoryEvery = 250;
    // After the last action and a short settling pause.
    std::function<void()> onDone;

    void start();
    // The longest stalls, longest first, at most `n`.
    QList<ActionFigure> worstStalls(int n = 5) const;
    // The actions that raised the peak resident set most, largest first, at most `n`.
    QList<ActionFigure> worstGrowth(int n = 5) const;

private:
    void tick();
    void beat();
    void act();
    void announce(const QString &what);

    // Where input goes: the open menu or pop-up, else the top modal dialog, else the window.
    QWidget *target() const;
    QWidget *someWidget(QWidget *top, bool interactiveOnly);
    QPoint somePointIn(QWidget *w);
    QString describe(QWidget *w) const;
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    void click(QWidget *top, Qt::MouseButton button, bool twice);
    void drag(QWidget *top);
    void wheel(QWidget *top);
    void key(QWidget *top);
    void shortcut(QWidget *top);
    void type(QWidget *top);
    void resize();

    QPointer<QWidget> m_window;
    std::mt19937_64 m_rng;
    int m_total;
    int m_done = 0;
    int m_depth = 0;      // actions running inside another's nested event loop
    QStringList m_queued; // follow-ups of a multi-step action ("type:…", "key:…")
    QTimer m_step;
    QTimer m_heart;
    QElapsedTimer m_clock;
    qint64 m_lastBeat = 0;
    QString m_current = QStringLiteral("start-up");
    int m_currentIndex = -1;
    QList<ActionFigure> m_stalls; // per action, longest first
    qint64 m_peakKb = 0;
    QList<ActionFigure> m_growth; // per action, largest first
    bool m_finishing = false;
};

} // namespace vexo::soak
