// The timer half of the focus section: preset chips, the ring, the controls, "Working on", the
// free label and the blocking drop-down. It drives FocusService and repaints from it.
#pragma once

#include "ui/focus/focus_data.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vexo {

class FocusRing;
class VFilterChip;

class FocusTimerCard : public QFrame {
    Q_OBJECT
public:
    static inline const QList<int> kPresets{15, 25, 45, 60, 90};

    explicit FocusTimerCard(FocusService &service, QWidget *parent = nullptr);
    void setData(FocusSnapshotPtr snapshot);
    // Repaints from the service (every tick).
    void refresh();

    VFilterChip *chip(int minutes) const;

Q_SIGNALS:
    void finishRequested();
    void manageProfiles();

private:
    void fillProjects();
    void fillProfiles();

    FocusService &m_service;
    FocusSnapshotPtr m_snap;
    QList<VFilterChip *> m_chips;
    FocusRing *m_ring;
    QPushButton *m_start;
    QPushButton *m_pause;
    QPushButton *m_finish;
    QComboBox *m_project;
    QLineEdit *m_label;
    QComboBox *m_profile;
    QToolButton *m_manage;
    QLabel *m_lock;
    bool m_filling = false;
};

} // namespace vexo
