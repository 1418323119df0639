// "What's up": the panel that lists the current alerts, each leading to its section. Its list
// is computed afresh every time it opens.
#pragma once

#include "core/records/sections.h"
#include "services/alerts_service.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;
class QLabel;

namespace vexo {

class NotificationCentre : public QWidget {
    Q_OBJECT
public:
    explicit NotificationCentre(QWidget *parent = nullptr);
    // Starts computing the alerts and shows the progress indicator until they arrive.
    void reload();
    int cardCount() const;
    QWidget *card(int i) const;
    QString emptyText() const;
    // The line over the list while desktop notifications do not get through.

Q_SIGNALS:
    void closeRequested();
    void alertChosen(PortalSection section); // after closeRequested

private:
    QCoro::Task<> load(quint64 generation);
    void show(const QList<PortalAlert> &alerts);

    QLabel *m_undelivered;
    QStackedWidget *m_body;
    QWidget *m_spinner;
    QLabel *m_empty;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QList<QWidget *> m_cards; // a bounded page of the alerts
    QPointer<QLabel> m_more;  // counts the alerts beyond it
    quint64 m_generation = 0;
};

} // namespace vexo
