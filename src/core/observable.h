// Observable values: state that several views watch. Listeners run synchronously on change.
#pragma once

#include <QObject>
#include <QVariant>

namespace vexo {

// Changes alone are announced: setting 5 on a stored 5 emits nothing, while advance(), whose
// number differs, gets through.
class ObservableInt : public QObject {
    Q_OBJECT
public:
    explicit ObservableInt(int initial = 0, QObject *parent = nullptr) : QObject(parent), m_value(initial) {}
    int value() const { return m_value; }
    void set(int v)
    {
        if (v == m_value)
            return;
        // Stored before the signal, so a listener that reads value() or calls set() again works on
        // the new number.
        m_value = v;
        Q_EMIT valueChanged(v);
    }
    void advance() { set(m_value + 1); }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value;
};

class ObservableValue : public QObject {
    Q_OBJECT
public:
    explicit ObservableValue(QVariant initial = {}, QObject *parent = nullptr)
        : QObject(parent), m_value(std::move(initial))
    {
    }
    QVariant value() const { return m_value; }
    void set(const QVariant &v)
    {
        // Equality alone could take a null for a value that compares equal to it, so nullness is
        // compared as well.
        if (v == m_value && v.isNull() == m_value.isNull())
            return;
        m_value = v;
        Q_EMIT valueChanged(v);
    }

Q_SIGNALS:
    void valueChanged(const QVariant &value);

private:
    QVariant m_value;
};

} // namespace vexo
