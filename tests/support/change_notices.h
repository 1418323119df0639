// Records the store's change notices while it lives: the tables each named (empty: it named none,
// "anything may have changed") and whether it said another device's data wrote them.
#pragma once

#include "core/app_db.h"
#include "core/observable.h"
#include "core/store_changes.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace vexo::test {

class ChangeNotices {
public:
    explicit ChangeNotices(AppDb &db)
    {
        m_connection = QObject::connect(&db.changed, &ObservableInt::valueChanged, [this] {
            named << lastTouchedTables();
            merged << lastTablesMerged();
        });
    }
    ~ChangeNotices() { QObject::disconnect(m_connection); }
    ChangeNotices(const ChangeNotices &) = delete;
    ChangeNotices &operator=(const ChangeNotices &) = delete;

    QList<QStringList> named;
    QList<bool> merged;

private:
    QMetaObject::Connection m_connection;
};

} // namespace vexo::test
