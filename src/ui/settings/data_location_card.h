// The Data location card: where the data lives (move it, or go back to the default folder),
// the scheduled backups (folder and frequency), a backup on demand, and the database file.
#pragma once

#include "ui/settings/settings_data.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace vexo {

class SettingsScreen;
class Spinner;
class VFilterChip;

inline const QString kResetLocationMessage = QStringLiteral(
    "Reset to default local folder \u2014 restart to apply (data stays where it is; copy it back if needed)");

class DataLocationCard : public QWidget {
    Q_OBJECT
public:
    explicit DataLocationCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    bool busy() const { return m_busy; }
    QString dataDir() const { return m_dataDir; }
    QString backupDir() const { return m_backupDir; }
    QString backupFreq() const { return m_freq; }
    QString backupLast() const { return m_last; }

    // Offers "Restart now" and "Later" once the copy is in place; editing stays paused until
    // the restart (the window shows a banner meanwhile).
    QCoro::Task<> moveData();
    // The text of the dialog after a move to `folder`.
    static QString movedText(const QString &folder);
    void resetLocation();
    QCoro::Task<> chooseBackupDir();
    QCoro::Task<> chooseFrequency(QString value);
    QCoro::Task<> backupNow();

    QLabel *backupBox() const { return m_backupBox; }
    QLabel *lastLabel() const { return m_lastLabel; }
    QPushButton *chooseButton() const { return m_choose; }
    const QList<VFilterChip *> &chips() const { return m_chips; }

private:
    void refresh();
    void setBusy(bool busy);

    SettingsScreen *m_page;
    bool m_busy = false;
    QString m_dataDir, m_baseDir, m_dbPath, m_backupDir, m_freq = QStringLiteral("daily"), m_last;
    QLabel *m_dataBox;
    QPushButton *m_move;
    QPushButton *m_reset;
    QLabel *m_backupBox;
    QPushButton *m_choose;
    QList<VFilterChip *> m_chips;
    QPushButton *m_backup;
    Spinner *m_spinner;
    QLabel *m_lastLabel;
    QLabel *m_dbFile;
};

} // namespace vexo
