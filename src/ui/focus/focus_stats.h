// The statistics half of the focus section: today and this week, the week by project or label,
// and the recent sessions with their delete buttons.
#pragma once

#include "ui/focus/focus_data.h"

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
    void removeSession(qint64 id);

private:
    QLabel *m_today;
    QLabel *m_week;
    QWidget *m_groups;
    QVBoxLayout *m_groupCol;
    QVBoxLayout *m_sessionCol;
    int m_sessionRows = 0;
};

} // namespace vexo
