// Desktop notifications behind a small interface, so that the reminder service can be driven
// by a recorder in tests and by the desktop's own service in the program.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <vector>

namespace vexo {

// What a notifier throws when the desktop did not take a notification (or set-up failed).
class NotifyError : public std::runtime_error {
public:
    explicit NotifyError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Prepares the facility under the application's name; throws NotifyError when it cannot.
    virtual QCoro::Task<> setup(QString appName) = 0;
    // Hands one notification to the desktop. Returns once the desktop has accepted it; throws
    // NotifyError when nobody took it.
    virtual QCoro::Task<> show(QString title, QString body) = 0;

Q_SIGNALS:
    // The user clicked one of the notifications this notifier raised.
    void clicked();
};

// Tries its notifiers in order: set-up keeps the ones that came up, a notification goes to the
// first that takes it. Clicks of every member are passed on.
class FallbackNotifier : public Notifier {
    Q_OBJECT
public:
    explicit FallbackNotifier(std::vector<std::shared_ptr<Notifier>> chain, QObject *parent = nullptr);
    QCoro::Task<> setup(QString appName) override;
    QCoro::Task<> show(QString title, QString body) override;

private:
    std::vector<std::shared_ptr<Notifier>> m_chain;
    std::vector<std::shared_ptr<Notifier>> m_ready;
};

} // namespace vexo
