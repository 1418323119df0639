// Runs a test in a named time zone (daylight-saving rules) and puts the old one back.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace vexo::test {

class LocalZone {
public:
    explicit LocalZone(const char *tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace vexo::test
