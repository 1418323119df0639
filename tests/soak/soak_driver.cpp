/*
 * Drives a widget window with random clicks, keys, typing, drags and resizes chosen from a seeded
 * generator, and records which action made the program stall or raised its peak memory. A chain of
 * single-shot ticks performs one action at a time, and a tick can also fire inside the event loop
 * of a dialog that an earlier action opened. Each action announces itself before it sends input,
 * and a separate fast timer charges late beats and memory rises to the action announced last.
 * Actions of several steps leave the rest in a queue, which is served before a new random choice
 * is made.
 */
#include "soak_driver.h"
#include "support/proc_status.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

namespace vexo::soak {

qint64 statusKb(const char *key) { return test::statusKb(key); }

namespace {

constexpr int kStepMs = 12;
// A beat is late by whatever exceeds this interval, so 25 ms between two beats counts as a delay
// of 20 ms and just reaches the floor below.
constexpr int kBeatMs = 5;
constexpr int kStallFloorMs = 20; // shorter delays are not kept
constexpr int kMaxDepth = 6;      // deeper than this, only Escape is pressed
constexpr int kKeptStalls = 20;
// Counted in graphemes, not in UTF-16 units.
constexpr int kTypedPerStep = 6;

// Text as people type it into a field: separators, formulas, money, dates, emoji, scripts that
// run right to left, markup and quotes.
const QStringList &corpus()
{
    static const QStringList texts{
        QStringLiteral("Milk, eggs, bread"),
        QStringLiteral("=1+2"),
        QStringLiteral("=SUM(A1:A3)"),
        QStringLiteral("a=b, c=d"),
        QStringLiteral("1,234.56"),
        QStringLiteral("42"),
        QStringLiteral("-7"),
        QStringLiteral("0"),
        QStringLiteral("2026-03-01"),
        QStringLiteral("12:30"),
        QStringLiteral("\U0001F600\U0001F389\U0001F44D\U0001F3FD"),
        QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
        QStringLiteral("To-do number 12"),
        QStringLiteral("Note 7"),
        QStringLiteral("Entry 99"),
        QStringLiteral("#work @home"),
        QStringLiteral("100%"),
        QStringLiteral("<b>bold</b> & \"quoted\""),
        QStringLiteral("'; DROP TABLE todos; --"),
        QStringLiteral("caf\u00E9 na\u00EFve \u00FCber"),
        QStringLiteral("x"),
        QStringLiteral("A longer line of text that keeps going, with commas, semicolons; and = signs = "
                       "enough to wrap in most fields and then some more words after that"),
    };
    return texts;
}

const QStringList &searchWords()
{
    static const QStringList words{QStringLiteral("number 4"), QStringLiteral("Note 1"), QStringLiteral("Entry"),
                                   QStringLiteral("ordinary"), QStringLiteral("zzz"),    QStringLiteral("\u05E9")};
    return words;
}

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *name;
};

// Repeated entries weigh the choice: Escape fills 3 of the 30 places, which helps dialogs and
// menus get closed again. Queued "key:" steps find their key by the name here, so a renamed entry
// must be renamed where act() queues it too.
const QList<KeyPress> &keys()
{
    static const QList<KeyPress> list{
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, Qt::NoModifier, "keypad Enter"},
        {Qt::Key_Return, Qt::ShiftModifier, "Shift+Enter"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
        {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},
        {Qt::Key_End, Qt::NoModifier, "End"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
        {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
        {Qt::Key_B, Qt::ControlModifier, "Ctrl+B"},
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
        {Qt::Key_F2, Qt::NoModifier, "F2"},
    };
    return list;
}

const QList<KeyPress> &shortcuts()
{
    static const QList<KeyPress> list{
        {Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+N"},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+A"},
        {Qt::Key_Slash, Qt::ControlModifier, "Ctrl+/"},
    };
    return list;
}

// Tells whether a widget is likely to react to a click, so that most clicks are not spent on
// labels and empty panels.
bool interactive(QWidget *w)
{
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTabBar *>(w))
        return true;
    // Item views and text editors receive the mouse on their viewport, not on themselves. The
    // viewport of any other scroll area is refused here, without reaching the cursor test.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w)
        return qobject_cast<QAbstractItemView *>(area) || qobject_cast<QTextEdit *>(area) ||
               qobject_cast<QPlainTextEdit *>(area);
    // cursor() also reports a cursor inherited from a parent, so the attribute is needed to accept
    // just the widget that set the hand itself, not all its children.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// What is resident now, which can fall again, unlike the peak that beat() follows.
qint64 residentKb() { return statusKb("VmRSS"); }

// Keeps the largest figures, one per action, largest first, at most kKeptStalls; `combine` merges
// a new figure with the one its action already has.
void keepLargest(QList<ActionFigure> &list, ActionFigure f, qint64 (*combine)(qint64 earlier, qint64 now))
{
    auto same = std::find_if(list.begin(), list.end(), [&](const ActionFigure &g) { return g.action == f.action; });
    // The old entry is taken out before the merged one goes in, because a changed value may belong
    // at another place. With sums, 50 and a new 40 become 90 and move ahead of a 60.
    if (same != list.end()) {
        f.value = combine(same->value, f.value);
        list.erase(same);
    }
    list.insert(std::upper_bound(list.begin(), list.end(), f,
                                 [](const ActionFigure &a, const ActionFigure &b) { return a.value > b.value; }),
                f);
    if (list.size() > kKeptStalls)
        list.removeLast();
}

// One key press and release through the window system's path, as QTest sends them, but with the
// modifiers carried by the key's own events and no event processing in between: QTest's pauses
// run further actions, which may close the window the release was meant for.
void sendKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers mods, QString text = {})
{
    // Falls back to the focus window when the caller's widget has no window handle. The guarded
    // pointer turns null if the press destroys the window.
    QPointer<QWindow> win(window ? window : QGuiApplication::focusWindow());
    // Keys held with Ctrl, Alt or Meta carry no text, so they are not typed as characters. Shift
    // is not in the list, so Shift+Enter still gets its text.
    if (text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        if (const char c = QTest::keyToAscii(key))
            text = QString(QChar::fromLatin1(c));
    if (win)
        qt_handleKeyEvent(win, QEvent::KeyPress, key, mods, text);
    if (win) // a press that opens a dialog returns only once it is closed
        qt_handleKeyEvent(win, QEvent::KeyRelease, key, mods, text);
}

} // namespace

// The seed fixes the sequence of random numbers, though the actions also depend on which widgets
// exist when each number is used.
SoakDriver::SoakDriver(QWidget *window, quint64 seed, int actions, QObject *parent)
    : QObject(parent), m_window(window), m_rng(seed), m_total(actions)
{
    // Lateness is the measurement, so the slack that a coarse timer allows itself would blur it.
    m_heart.setTimerType(Qt::PreciseTimer);
    m_heart.setInterval(kBeatMs);
    connect(&m_heart, &QTimer::timeout, this, &SoakDriver::beat);
}

void SoakDriver::start()
{
    // The clock starts together with a last beat of 0, so the first beat is measured from here.
    m_clock.start();
    m_lastBeat = 0;
    m_heart.start();
    QTimer::singleShot(kStepMs, this, &SoakDriver::tick);
}

// The list is kept sorted with the largest first, so its head is the answer; a larger n than there
// are entries returns them all.
QList<ActionFigure> SoakDriver::worstStalls(int n) const { return m_stalls.mid(0, n); }

QList<ActionFigure> SoakDriver::worstGrowth(int n) const { return m_growth.mid(0, n); }

// Runs on the same event loop as the window, so a handler that blocks the loop delays the beat
// too. Beats at 100 ms and 180 ms give 180 - 100 - 5 = 75 ms of delay for the current action.
void SoakDriver::beat()
{
    const qint64 now = m_clock.elapsed();
    const qint64 late = now - m_lastBeat - kBeatMs;
    m_lastBeat = now;
    const qint64 peak = statusKb("VmHWM");
    // Peak memory is compared with the highest value seen so far. The first reading only sets the
    // baseline, since memory used before it belongs to no action.
    if (peak > m_peakKb) {
        // An action's rises add up.
        if (m_peakKb > 0 && m_currentIndex >= 0)
            keepLargest(m_growth, {peak - m_peakKb, m_currentIndex, m_current},
                        [](qint64 earlier, qint64 now) { return earlier + now; });
        m_peakKb = peak;
    }
    // An action keeps its longest stall.
    if (late >= kStallFloorMs && m_currentIndex >= 0)
        keepLargest(m_stalls, {late, m_currentIndex, m_current},
                    [](qint64 earlier, qint64 now) { return std::max(earlier, now); });
}

void SoakDriver::tick()
{
    if (m_finishing)
        return;
    // No further tick is scheduled from here, which ends the chain. The heart keeps beating during
    // the wait, so a late stall is still charged to the last action.
    if (m_done >= m_total) {
        m_finishing = true;
        // Loads and writes the last actions started finish before the process is judged.
        QTimer::singleShot(1500, this, [this] {
            m_heart.stop();
            if (onDone)
                onDone();
        });
        return;
    }
    // The next step is due whether or not this one returns: a dialog it opens runs its own loop.
    QTimer::singleShot(kStepMs, this, &SoakDriver::tick);
    // A visible file dialog makes this step pass without counting as an action; the next tick is
    // already due.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog *>(w) && w->isVisible())
            return; // its stand-in answers it
    // The number is kept in a local because act() may return only after a dialog closes. If action
    // 10 opens one and 30 more run inside it, m_done is 40 by then, but this call still reports
    // 10.
    const int index = ++m_done;
    // Counts the act() calls now on the stack, one for each nested event loop that a tick has run
    // in.
    ++m_depth;
    act();
    --m_depth;
    if (onMemory && memoryEvery > 0 && index % memoryEvery == 0)
        onMemory(index, residentKb());
}

// A popup comes first because it takes the input even when a dialog opened it; a modal dialog in
// turn blocks the main window.
QWidget *SoakDriver::target() const
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_window;
}

// Performs one action. A missing or hidden window is dealt with first, then too deep nesting, then
// a queued step, and only then is something new chosen at random.
void SoakDriver::act()
{
    if (!m_window) {
        announce(QStringLiteral("window gone"));
        return;
    }
    if (!m_window->isVisible()) {
        announce(QStringLiteral("show the window again"));
        m_window->show();
        return;
    }
    QWidget *top = target();
    // With a limit of 6, the seventh nested call is the first to press Escape. This lets the
    // dialogs close one by one and the waiting calls return; queued steps stay for later.
    if (m_depth > kMaxDepth) {
        announce(QStringLiteral("key Escape (nested %1 deep) on %2").arg(m_depth).arg(describe(top)));
        sendKey(top->windowHandle(), Qt::Key_Escape, Qt::NoModifier);
        return;
    }
    if (!m_queued.isEmpty()) {
        const QString step = m_queued.takeFirst();
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so typed text may hold colons itself:
        // "type:12:30" gives "12:30".
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("key")) {
            const auto &list = keys();
            const auto it =
                std::find_if(list.begin(), list.end(), [&](const KeyPress &k) { return arg == QLatin1String(k.name); });
            announce(QStringLiteral("key %1 on %2").arg(arg, describe(top)));
            if (it != list.end())
                sendKey(top->windowHandle(), it->key, it->mods);
            return;
        }
        if (kind == QLatin1String("type")) {
            announce(QStringLiteral("type \"%1\" into %2").arg(arg, describe(QApplication::focusWidget())));
            // Split by grapheme so that characters belonging together arrive in one key event. The
            // thumbs-up with its skin tone is four UTF-16 units but one step here.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, arg);
            int from = 0, sent = 0;
            QPointer<QWindow> win = top->windowHandle();
            while (win && graphemes.toNextBoundary() >= 0) {
                // A few characters per step, as fast typing comes: the event loop turns between
                // them, so a long line measures the app's keystrokes, not one burst of the soak's.
                if (sent++ == kTypedPerStep) {
                    // The rest goes to the front of the queue, before any key that should follow
                    // the text. "Milk, eggs, bread" sends "Milk, " now and leaves "type:eggs,
                    // bread". The boundary just found is not lost, as `from` still points before
                    // it.
                    m_queued.prepend(QStringLiteral("type:") + arg.mid(from));
                    return;
                }
                const int to = graphemes.position();
                const QString g = arg.mid(from, to - from);
                from = to;
                const QChar c = g.at(0);
                // Qt's key codes for ASCII letters and digits equal the uppercase character.
                // Anything else but a space goes out as an unknown key, and its text alone says
                // what was typed.
                const Qt::Key k = g.size() == 1 && c.unicode() < 128 && c.isLetterOrNumber()
                                      ? Qt::Key(c.toUpper().unicode())
                                      : (c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown);
                sendKey(win, k, Qt::NoModifier, g);
            }
            return;
        }
    }
    // The limits are running totals out of 100: below 24 is a click on a widget, 24 to 33 a click
    // at any point, 34 to 38 a double click. Moving one limit changes the shares on both sides of
    // it.
    const int roll = pick(100);
    if (roll < 24) {
        click(top, Qt::LeftButton, false);
    } else if (roll < 34) {
        // Ignores what lies at the point, so it also reaches gaps and edges that the choice by
        // widget misses. The lower bound of 1 keeps pick() from getting 0 for an empty window.
        const QPoint at(pick(std::max(1, top->width())), pick(std::max(1, top->height())));
        announce(QStringLiteral("click at (%1,%2) of %3").arg(at.x()).arg(at.y()).arg(describe(top)));
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        return;
    } else if (roll < 39) {
        click(top, Qt::LeftButton, true);
    } else if (roll < 44) {
        click(top, Qt::RightButton, false);
    } else if (roll < 49) {
        drag(top);
    } else if (roll < 57) {
        wheel(top);
    } else if (roll < 73) {
        key(top);
    } else if (roll < 77) {
        shortcut(top);
    } else if (roll < 89) {
        type(top);
    } else if (roll < 92) {
        // The search palette: open, type, then pick or leave.
        m_queued << QStringLiteral("type:") + searchWords().value(pick(int(searchWords().size())));
        const int end = pick(3);
        m_queued << (end == 0   ? QStringLiteral("key:Escape")
                     : end == 1 ? QStringLiteral("key:Enter")
                                : QStringLiteral("key:Down"));
        // Down only moves the selection, so Enter follows it to accept the entry.
        if (end == 2)
            m_queued << QStringLiteral("key:Enter");
        announce(QStringLiteral("search palette (Ctrl+K) on %1").arg(describe(top)));
        // Sent after the steps are queued, since ticks may run before this call returns and would
        // otherwise find nothing to type.
        sendKey(top->windowHandle(), Qt::Key_K, Qt::ControlModifier);
        return;
    } else if (roll < 96) {
        // A button that may open a dialog, then Escape.
        QList<QAbstractButton *> buttons;
        // findChildren also returns widgets of dialogs owned by this window, hence the check of
        // window(). An empty visible region means the button is clipped or scrolled out of sight.
        for (QAbstractButton *b : top->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && b->window() == top && !b->visibleRegion().isEmpty())
                buttons << b;
        if (buttons.isEmpty()) {
            announce(QStringLiteral("pause (no button to open)"));
            return;
        }
        QAbstractButton *b = buttons.value(pick(int(buttons.size())));
        // Queued before the click, because a modal dialog may keep the click from returning; a
        // tick inside the dialog's loop then takes the Escape.
        m_queued << QStringLiteral("key:Escape");
        announce(QStringLiteral("open and cancel: click %1").arg(describe(b)));
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, b->mapTo(top, somePointIn(b)));
        return;
    } else if (roll < 98) {
        resize();
    } else {
        announce(QStringLiteral("pause"));
        return;
    }
}

// Must come before the input is sent: the input may block, and beat() charges the delay to
// whatever is current. It may also delete the widget being described.
void SoakDriver::announce(const QString &what)
{
    m_current = what;
    m_currentIndex = m_done;
    if (onAction)
        onAction(m_done, what);
}

QString SoakDriver::describe(QWidget *w) const
{
    if (!w)
        return QStringLiteral("(no widget)");
    // A scroll area's viewport says nothing by itself: name the view and what it shows.
    if (w->objectName() == QLatin1String("qt_scrollarea_viewport") && w->parentWidget())
        return QStringLiteral("the viewport of ") + describe(w->parentWidget());
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model())
        name += QStringLiteral("(%1)").arg(QString::fromLatin1(view->model()->metaObject()->className()));
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    // The first non-empty of button text, tooltip and accessible name is used, cut to 40
    // characters and kept on one line. A result may read: QPushButton#save "Save" in settings.
    QString label;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        label = b->text();
    if (label.isEmpty())
        label = w->toolTip();
    if (label.isEmpty())
        label = w->accessibleName();
    if (!label.isEmpty())
        name += QStringLiteral(" \"") + label.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('"');
    if (w->window() != w && !w->window()->objectName().isEmpty())
        name += QStringLiteral(" in ") + w->window()->objectName();
    return name;
}

// Picks among the enabled widgets of this very window that can be seen and are at least 3 pixels
// each way. Falls back to the window itself, so callers get a widget even when nothing qualifies.
QWidget *SoakDriver::someWidget(QWidget *top, bool interactiveOnly)
{
    QList<QWidget *> found;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != top || w->width() < 3 || w->height() < 3)
            continue;
        if (interactiveOnly && !interactive(w))
            continue;
        if (w->visibleRegion().isEmpty())
            continue;
        found << w;
    }
    if (found.isEmpty())
        return top;
    return found.value(pick(int(found.size())));
}

QPoint SoakDriver::somePointIn(QWidget *w)
{
    // Uses the bounding box of what is visible, so the point avoids parts scrolled out of view. If
    // the visible region has a notch, the point may still fall on whatever covers it.
    const QRect r = w->visibleRegion().boundingRect();
    if (r.isEmpty())
        return w->rect().center();
    return {r.left() + pick(std::max(1, r.width())), r.top() + pick(std::max(1, r.height()))};
}

void SoakDriver::click(QWidget *top, Qt::MouseButton button, bool twice)
{
    // Left clicks go for widgets that react; about half of the right clicks may land anywhere. A
    // left click does not draw from pick(2), so altering this test changes the sequence a seed
    // gives.
    QWidget *w = someWidget(top, button == Qt::LeftButton || pick(2) == 0);
    // The events go to the top window's handle, so the point must be in that window's coordinates.
    const QPoint at = w->mapTo(top, somePointIn(w));
    announce(QStringLiteral("%1 on %2")
                 .arg(twice                       ? QStringLiteral("double click")
                      : button == Qt::RightButton ? QStringLiteral("right click")
                                                  : QStringLiteral("click"),
                      describe(w)));
    QPointer<QWindow> win = top->windowHandle();
    if (twice)
        QTest::mouseDClick(win, button, Qt::NoModifier, at);
    else
        QTest::mouseClick(win, button, Qt::NoModifier, at);
}

void SoakDriver::drag(QWidget *top)
{
    QWidget *w = someWidget(top, true);
    const QPoint from = w->mapTo(top, somePointIn(w));
    const QPoint to(pick(std::max(1, top->width())), pick(std::max(1, top->height())));
    announce(QStringLiteral("drag from %1 to (%2,%3)").arg(describe(w)).arg(to.x()).arg(to.y()));
    QPointer<QWindow> win = top->windowHandle();
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, from);
    // Six even moves, the last landing on the target: a drag by (60,30) advances (10,5) each time.
    // The window may close between moves, so it is tested before each one and before the release.
    for (int i = 1; i <= 6 && win; ++i)
        QTest::mouseMove(win, from + (to - from) * i / 6);
    if (win)
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, to);
}

void SoakDriver::wheel(QWidget *top)
{
    QWidget *w = someWidget(top, false);
    const QPoint local = somePointIn(w);
    // One to six notches in either direction. A notch is 120 units in a Qt wheel event, so 3
    // notches are sent as 360.
    const int notches = (pick(2) ? 1 : -1) * (1 + pick(6));
    announce(QStringLiteral("wheel %1 on %2").arg(notches).arg(describe(w)));
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void SoakDriver::key(QWidget *top)
{
    const KeyPress &k = keys().at(pick(int(keys().size())));
    // Names the focus widget, since that is where the window passes a key on to.
    announce(QStringLiteral("key %1 on %2").arg(QString::fromLatin1(k.name), describe(QApplication::focusWidget())));
    sendKey(top->windowHandle(), k.key, k.mods);
}

void SoakDriver::shortcut(QWidget *top)
{
    const KeyPress &k = shortcuts().at(pick(int(shortcuts().size())));
    announce(QStringLiteral("shortcut %1").arg(QString::fromLatin1(k.name)));
    sendKey(top->windowHandle(), k.key, k.mods);
}

// Types a random text, either at once or, after a click into a field, on a later step.
void SoakDriver::type(QWidget *top)
{
    // Into a field when there is one: focus it with a click first (its own action).
    QList<QWidget *> fields;
    for (QWidget *w : top->findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
             qobject_cast<QAbstractSpinBox *>(w)) &&
            w->isVisible() && w->isEnabled() && w->window() == top && !w->visibleRegion().isEmpty())
            fields << w;
    const QString text = corpus().value(pick(int(corpus().size())));
    QWidget *focus = QApplication::focusWidget();
    // A click is needed when the focus is not in one of the fields; otherwise it still happens one
    // time in three, to move between fields. The text waits in the queue until the click has set
    // the focus.
    if (!fields.isEmpty() && (!focus || !fields.contains(focus) || pick(3) == 0)) {
        QWidget *f = fields.value(pick(int(fields.size())));
        m_queued.prepend(QStringLiteral("type:") + text);
        announce(QStringLiteral("click into field %1").arg(describe(f)));
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, f->mapTo(top, somePointIn(f)));
        return;
    }
    // Reached when a field already has the focus, or when the window has no field and the keys
    // simply go to the window.
    m_queued.prepend(QStringLiteral("type:") + text);
    act(); // runs the queued typing as this action
}

void SoakDriver::resize()
{
    static const QList<QSize> sizes{{1280, 860}, {560, 820}, {900, 700}, {1600, 1000}, {700, 560}};
    const QSize s = sizes.at(pick(int(sizes.size())));
    // Which section is shown says which layout the stall, if any, belongs to.
    const auto *stack = m_window->findChild<QStackedWidget *>(QStringLiteral("sectionStack"));
    const QWidget *shown = stack ? stack->currentWidget() : nullptr;
    announce(QStringLiteral("resize the window to %1x%2 on %3")
                 .arg(s.width())
                 .arg(s.height())
                 .arg(shown ? QString::fromLatin1(shown->metaObject()->className()) : QStringLiteral("(no section)")));
    // Resizes the main window even when a dialog or popup is in front; act() has already checked
    // that it exists.
    m_window->resize(s);
}

} // namespace vexo::soak
