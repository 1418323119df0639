// The screen tests' fixture: a temporary data folder with a fresh store (StoreTest), the app's
// theme on the offscreen platform, and an optional host window; afterwards the dark palette is
// back and every widget a test left for deletion is gone before the store closes.
#pragma once

#include "support/test_env.h"
#include "ui/kit/live_reload.h"

#include <QApplication>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

namespace vexo::test {

// Polls `cond` while the event loop runs; false when `ms` pass first.
bool waitFor(const std::function<bool()> &cond, int ms = 10000);

// Clicks the button labelled `label` on a question card and waits until the card is freed: the
// dialog that asked goes on only then, and a close sent before would meet a question still asking.
bool pressAndWaitGone(QWidget *question, const QString &label);

// The message shown at the bottom of `w`'s window (the newest when one replaces another); empty
// when none.
QString snackText(QWidget *w);

class ScreenTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A plain window of `size`, shown, for screens and dialogs that want a parent (m_window, one
    // per test); null when it never showed.
    QWidget *hostWindow(QSize size = {1100, 800});

    // A screen made with `args`, sized, shown, and waited for until `ready` holds for it.
    template <typename S, typename... Args>
    std::unique_ptr<S> showScreen(QSize size, const std::function<bool(S &)> &ready, Args &&...args)
    {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        s->resize(size);
        s->show();
        EXPECT_TRUE(waitFor([&] { return ready(*s); })) << "the screen never finished its first load";
        return s;
    }

    // Waits until a screen's reloads have come to rest: a load applied and then, for a while, no
    // load started, pending, applied or still running. False when no load was ever applied.
    static bool settleReload(const std::function<int()> &applied, const LiveReload &live,
                             const std::function<bool()> &loading);

    std::unique_ptr<QWidget> m_window;
};

} // namespace vexo::test
