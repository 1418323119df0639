// Helpers of the document view tests: a shown calling view, the dialog an opening put up, the
// message at the bottom of a window, and waiting with a wide margin.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vexo::test {

inline bool waitUntil(const std::function<bool()> &cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The first visible top-level widget of type T (dialogs open as windows of their own).
template <typename T>
T *shownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The visible modal of that object name (the shell itself is one too).
template <typename T>
T *shownNamed(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

// The message shown at the bottom of `w`'s window; empty when none.
inline QString snackText(QWidget *w)
{
    if (!w)
        return {};
    for (QLabel *l : w->window()->findChildren<QLabel *>(QStringLiteral("vexoSnack"), Qt::FindDirectChildrenOnly))
        if (!l->property("gone").toBool())
            return l->text();
    return {};
}

// A calling view on screen, as the project page would be.
inline std::unique_ptr<QWidget> shownContext()
{
    auto w = std::make_unique<QWidget>();
    w->resize(900, 640);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        ADD_FAILURE() << "the calling view never showed";
    return w;
}

template <typename T>
bool finished(const QCoro::Task<T> &t)
{
    return t.isReady();
}

} // namespace vexo::test
