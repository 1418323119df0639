// The Sync through a folder card: the shared folder two installations exchange their data
// through, the automatic switch, and a folder sync on demand with its live status. While sync is
// paused after a restore or an import a line says so and the switch shows off; turning it on or
// "Sync now" asks first.
#pragma once

#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;

namespace vexo {

class SettingsScreen;
class Spinner;
class SettingsSwitch;

class FolderSyncCard : public QWidget {
    Q_OBJECT
public:
    explicit FolderSyncCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    QString folder() const { return m_dir; }
    bool syncing() const { return m_syncing; }

    QCoro::Task<> chooseFolder();
    QCoro::Task<> stopUsing();
    QCoro::Task<> setAuto(bool on);
    QCoro::Task<> syncNow();

    QLabel *folderLabel() const { return m_folderLabel; }
    QPushButton *chooseButton() const { return m_choose; }
    QToolButton *stopButton() const { return m_stop; }
    QPushButton *syncButton() const { return m_sync; }
    QLabel *statusLabel() const { return m_status; }
    SettingsSwitch *autoSwitch() const { return m_switch; }
    QLabel *pausedLabel() const { return m_pausedLine; }

private:
    void refresh();

    SettingsScreen *m_page;
    QString m_dir;
    bool m_auto = false;
    bool m_syncing = false;
    QLabel *m_folderLabel;
    QPushButton *m_choose;
    QToolButton *m_stop;
    QWidget *m_rows;
    QPushButton *m_sync;
    Spinner *m_spinner;
    QLabel *m_status;
    SettingsSwitch *m_switch;
    QLabel *m_pausedLine;
};

} // namespace vexo
