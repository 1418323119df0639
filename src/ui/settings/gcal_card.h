// The Google Calendar card: the subscribed iCal feeds whose events the Events section shows.
// Feeds are added and edited in a dialog (every save is followed by a refresh of all feeds),
// switched, coloured and removed in their rows, and refreshed together with "Sync all".
#pragma once

#include "ui/settings/settings_data.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class GcalFeedRow;
class SettingsScreen;
class Spinner;

class GcalCard : public QWidget {
    Q_OBJECT
public:
    explicit GcalCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    const QList<GCalCalendar> &calendars() const { return m_calendars; }
    bool syncing() const { return m_syncing; }

    QCoro::Task<> setEnabled(QString id, bool on);
    QCoro::Task<> stepColor(QString id);
    QCoro::Task<> removeCalendar(QString id);
    // Adds a feed without one, else edits it; a save is followed by a refresh of all feeds.
    QCoro::Task<> editCalendar(std::optional<GCalCalendar> feed);
    QCoro::Task<> syncNow();

    QLabel *lastLabel() const { return m_last; }
    QLabel *emptyLabel() const { return m_empty; }
    QList<GcalFeedRow *> rows() const { return m_rowViews; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *syncButton() const { return m_sync; }

private:
    void showFeeds();
    void refreshSync();
    std::optional<GCalCalendar> find(const QString &id) const;
    // The page's load step, which reads the feeds and the last refresh again.
    QCoro::Task<> reloadPage();

    SettingsScreen *m_page;
    QList<GCalCalendar> m_calendars;
    QString m_lastText;
    bool m_syncing = false;
    QLabel *m_last;
    QLabel *m_empty;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rowsLayout;
    QList<GcalFeedRow *> m_rowViews;
    QPushButton *m_add;
    QPushButton *m_sync;
    Spinner *m_spinner;
};

} // namespace vexo
