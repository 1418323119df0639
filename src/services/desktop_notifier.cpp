/*
 * Shows desktop notifications over D-Bus and reports clicks on them. Setup subscribes to the
 * server's signals; showing one first learns whether the server reads markup, then sends the text
 * and remembers the id it gets back. Those ids link the two halves: an action signal becomes a
 * click only when its id is remembered, and a closing signal removes it.
 */
#include "services/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

// Waits for a pending call; the watcher signals even when the reply was already in.
QCoro::Task<QDBusMessage> awaitReply(QDBusPendingCall call)
{
    QDBusPendingCallWatcher watcher(call);
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

// "&" goes first, or the "&" of the new entities would be escaped again: "a<b" becomes "a&lt;b",
// not "a&amp;lt;b".
QString escapeMarkup(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

} // namespace

DbusNotifier::DbusNotifier(QDBusConnection bus, QObject *parent) : Notifier(parent), m_bus(std::move(bus)) {}

QCoro::Task<> DbusNotifier::setup(QString appName)
{
    if (!m_bus.isConnected())
        throw NotifyError(QStringLiteral("no session bus: ") + m_bus.lastError().message());
    m_appName = appName;
    // Once subscribed, a further setup changes only the name; after a failed subscription the next
    // setup tries again.
    if (!m_listening) {
        m_listening = m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                    SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onClosed(uint, uint)));
    }
    co_return;
}

QCoro::Task<bool> DbusNotifier::bodyIsMarkup()
{
    if (m_markup)
        co_return *m_markup;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = co_await awaitReply(m_bus.asyncCall(call, kCallTimeoutMs));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false; // asked again next time
    // Kept only from a real reply, so a server that was not ready does not fix the answer for
    // good.
    m_markup = reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
    co_return *m_markup;
}

QCoro::Task<> DbusNotifier::show(QString title, QString body)
{
    if (!m_bus.isConnected())
        throw NotifyError(QStringLiteral("no session bus"));
    // Servers that take markup would swallow a "<" or "&" of a plain title.
    const bool markup = co_await bodyIsMarkup();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("vexo-portal")}};
    // Notify checks argument order and types, hence the explicit uint and int. Id 0 asks for a new
    // notification instead of replacing one, -1 leaves the display time to the server, and the
    // actions are pairs of key and label.
    call << m_appName << uint(0) << QString() << title << (markup ? escapeMarkup(body) : body)
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << int(-1);
    const QDBusMessage reply = co_await awaitReply(m_bus.asyncCall(call, kCallTimeoutMs));
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw NotifyError(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
    const uint id = reply.arguments().isEmpty() ? 0 : reply.arguments().first().toUInt();
    // With 501 ids held, the next notification clears them all first; clicks on those older ones
    // are then ignored.
    if (m_ours.size() > 500) // servers that never report closing
        m_ours.clear();
    m_ours.insert(id);
}

void DbusNotifier::onActionInvoked(uint id, const QString &)
{
    // The signal goes to every client of the server: act only on our own notifications.
    if (m_ours.contains(id))
        Q_EMIT clicked();
}

// Closing signals of other programs' notifications arrive here too; removing an id that is not in
// the set changes nothing.
void DbusNotifier::onClosed(uint id, uint) { m_ours.remove(id); }

} // namespace vexo
