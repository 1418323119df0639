// What the sync service's source files share: the scopes that count running steps, the body
// reading and the logging category. Private to services/sync_service*.cpp.
#pragma once

#include "services/sync_client.h"

#include <QByteArray>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

namespace vexo::sync_service_detail {

inline constexpr char kInfo[] = "/info";

// Counts a running step for as long as the scope lasts.
class CountScope {
public:
    explicit CountScope(int &count) : m_count(count) { ++m_count; }
    ~CountScope() { --m_count; }
    CountScope(const CountScope &) = delete;
    CountScope &operator=(const CountScope &) = delete;

private:
    int &m_count;
};

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

// The body as UTF-8 bytes for the document readers.
inline QByteArray utf8Of(const SyncReply &reply)
{
    const QByteArray type = reply.contentType.toLower();
    if (!type.contains("charset=") || type.contains("charset=utf-8") || type.contains("charset=\"utf-8\""))
        return reply.body;
    return reply.text().toUtf8();
}

} // namespace vexo::sync_service_detail
