/*
 * Puts several notifiers behind one: set-up tries each in order and collects those that did not
 * throw, and show offers the notification to these until one accepts. Until set-up has succeeded
 * for some member, show throws.
 */
#include "services/notifier.h"

namespace vexo {

FallbackNotifier::FallbackNotifier(std::vector<std::shared_ptr<Notifier>> chain, QObject *parent)
    : Notifier(parent), m_chain(std::move(chain))
{
    for (const auto &n : m_chain)
        connect(n.get(), &Notifier::clicked, this, &Notifier::clicked);
}

QCoro::Task<> FallbackNotifier::setup(QString appName)
{
    // Emptied first, so a repeated set-up lists no member twice.
    m_ready.clear();
    QStringList errors;
    for (const auto &n : m_chain) {
        try {
            co_await n->setup(appName);
            m_ready.push_back(n);
        } catch (const std::exception &e) {
            errors << QString::fromUtf8(e.what());
        }
    }
    // One working member is enough; the errors of the others are then dropped. With none, all
    // messages are joined by "; ".
    if (m_ready.empty())
        throw NotifyError(errors.isEmpty() ? QStringLiteral("no notifier") : errors.join(QStringLiteral("; ")));
}

QCoro::Task<> FallbackNotifier::show(QString title, QString body)
{
    QStringList errors;
    // A copy: a set-up running meanwhile must not pull the list from under the loop.
    const auto ready = m_ready;
    for (const auto &n : ready) {
        try {
            co_await n->show(title, body);
            co_return;
        } catch (const std::exception &e) {
            errors << QString::fromUtf8(e.what());
        }
    }
    throw NotifyError(errors.isEmpty() ? QStringLiteral("no notifier is set up") : errors.join(QStringLiteral("; ")));
}

} // namespace vexo
