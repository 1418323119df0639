// The statistics half of the focus section: today and this week, the week by project or label,
// and the recent sessions with their delete buttons.
#pragma once

#include "ui/focus/focus_data.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vexo {

class FocusStats : public QWidget {
    Q_OBJECT
public:
    explicit FocusStats(QWidget *parent = nullptr);
    void setData(FocusSnapshotPtr snapshot, const QDateTime &now, bool wide);
    int sessionRows() const { return m_sessionRows; }

Q_SIGNALS:
    void removeSession(qint64 id, const QString &name);

protected:
    void leaveEvent(QEvent *event) override;

private:
    struct GroupRow {
        QWidget *row;
        QLabel *name;
        QLabel *minutes;
        QWidget *bar;
    };
    void showGroups(const QList<QPair<QString, int>> &groups, int largest);
    void showSessions(const FocusSnapshot &snap, bool wide);
    QWidget *sessionRow(const FocusSession &s, const FocusProjects &projects, bool wide);

    QLabel *m_today;
    QLabel *m_week;
    QWidget *m_groups;
    QVBoxLayout *m_groupCol;
    QVBoxLayout *m_sessionCol;
    int m_sessionRows = 0;
    // What is on screen, kept between reloads: a reload gives rows whose text did not change
    // their old widgets back instead of building, styling and shaping all of them again.
    QList<GroupRow> m_groupRows;
    QStringList m_groupNames;
    QList<QPair<QString, QWidget *>> m_sessions; // by what the row shows, in order
    QWidget *m_noSessions = nullptr;
    // Rows of sessions deleted while the pointer is on the list: hidden in their places until it
    // leaves, so that the next row's delete button does not slide under it.
    QList<QWidget *> m_held;
};

} // namespace vexo
