// The two stand-alone windows of start-up: another copy is already running, or start-up failed.
#pragma once

#include <QWidget>

namespace vexo {

class AlreadyRunningView : public QWidget {
    Q_OBJECT
public:
    explicit AlreadyRunningView(QWidget *parent = nullptr);
};

class StartupErrorView : public QWidget {
    Q_OBJECT
public:
    StartupErrorView(const QString &message, const QString &stack, QWidget *parent = nullptr);
};

} // namespace vexo
