// The rows of a list of widgets in a box layout, one per key, built a slice at a time.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QWidget;

namespace vexo::kit {

// Fills the first items of `box` with one widget per key, in the keys' order. A new list of keys
// keeps the rows whose key it still holds (a key says everything the row shows), drops the others
// and builds the missing ones: as many as fit a few milliseconds now, the rest on the next turns of
// the event loop. Opening or refreshing a list of a hundred pictured rows never holds the
// interface for the whole list, and a refresh that changes nothing touches no widget.
class KeyedRows : public QObject {
public:
    using Make = std::function<QWidget *(int index)>;
    explicit KeyedRows(QBoxLayout *box, QObject *parent = nullptr);

    // `make(i)` builds the row of keys[i]; it is kept until the next call and may be called on a
    // later turn, so it captures what it needs by value.
    void setKeys(const QStringList &keys, Make make);
    // Builds every row still missing, now.
    void finish();
    bool pending() const { return m_built.size() < m_keys.size(); }

private:
    void buildSlice(qint64 budgetMs);
    void schedule();

    QBoxLayout *m_box;
    QStringList m_keys;
    Make m_make;
    QHash<QString, QWidget *> m_built;
    bool m_scheduled = false;
};

} // namespace vexo::kit
