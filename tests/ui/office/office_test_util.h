// Helpers of the document view tests: the dialog an opening put up (the calling view, the waiting
// and the message at the bottom of a window come from ScreenTest).
#pragma once

#include "ui/screen_test.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vexo::test {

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

// Answers the "Save changes?" question that closing an edited document puts up with the button
// labelled `label` ("Save", "Don't save" or "Cancel"); false when no question shows.
inline bool answerSaveChanges(const QString &label)
{
    QWidget *q = nullptr;
    if (!waitFor([&] { return (q = shownNamed<QWidget>(QStringLiteral("saveChangesDialog"))) != nullptr; }, 5000))
        return false;
    return pressAndWaitGone(q, label);
}

template <typename T>
bool finished(const QCoro::Task<T> &t)
{
    return t.isReady();
}

} // namespace vexo::test
