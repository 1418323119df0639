// The one-line status text a background service publishes for Settings ("off", "syncing…",
// "failed: …").
#pragma once

#include <QObject>
#include <QString>

namespace vexo {

class ServiceStatus : public QObject {
    Q_OBJECT
public:
    explicit ServiceStatus(QString initial = QStringLiteral("off"), QObject *parent = nullptr)
        : QObject(parent), m_text(std::move(initial))
    {
    }
    QString text() const { return m_text; }
    void set(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT changed(m_text);
    }

Q_SIGNALS:
    void changed(const QString &text);

private:
    QString m_text;
};

} // namespace vexo
