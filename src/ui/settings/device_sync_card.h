// The Device sync card: this device's sync server with its address and pairing code (also as
// a QR code), the other device's address and code, a merge, pull or push on demand, and the
// live and automatic sync switches. While sync is paused after a restore or an import
// (services/sync_pause.h) a line says so and both switches show off; turning one on, or a
// merge, asks first, since the other device's newer changes and deletions come back. While the
// other device is known to be paused, another line says so.
#pragma once

#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class SettingsScreen;
class Spinner;
class SettingsSwitch;

enum class SyncAction { merge, pull, push };

// The server line: running, failed (the status itself) or off with the address and code.
QString syncServerLine(bool running, const QString &status, const QString &ip, const QString &code);
// The line of a paused sync: `reason` "restore" or "import"; `folder` for the folder card.
QString syncPausedLine(const QString &reason, bool folder);
// The line of the other device's pause: `reason` "restore", "import" or "unknown".
QString syncPeerPausedLine(const QString &reason);
// The question before sync runs again while paused.
QString syncResumeQuestion(const QString &reason, bool folder);
inline const QString kSyncResumeTitle = QStringLiteral("Turn sync on again?");
inline const QString kKeyringlessPairing =
    QStringLiteral("No system keyring is available, so the pairing codes are stored in the data folder.");
// Asks before sync runs again while paused; true when it may run (not paused, or the user
// agreed, and then the pause is lifted).
QCoro::Task<bool> confirmResume(QWidget *parent, bool folder);

class DeviceSyncCard : public QWidget {
    Q_OBJECT
public:
    explicit DeviceSyncCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    bool syncBusy() const { return m_busy; }
    QCoro::Task<> setServer(bool on);
    QCoro::Task<> run(SyncAction action);
    QCoro::Task<> setLive(bool on);
    QCoro::Task<> setAuto(bool on);

    SettingsSwitch *serverSwitch() const { return m_server; }
    QPushButton *showCodeButton() const { return m_showCode; }
    QLineEdit *codeField() const { return m_code; }
    SettingsSwitch *liveSwitch() const { return m_live; }
    SettingsSwitch *autoSwitch() const { return m_auto; }
    QLabel *lastLabel() const { return m_last; }
    Spinner *spinner() const { return m_spinner; }
    QLabel *pausedLabel() const { return m_pausedLine; }

private:
    void refreshServer();
    void refreshBusy();
    void refreshPaused();
    void refreshPeerPaused();
    QCoro::Task<> storeHost(QString text);
    QCoro::Task<> storeCode(QString text);

    SettingsScreen *m_page;
    bool m_busy = false;
    QString m_ip;
    QString m_pairingCode;
    SettingsSwitch *m_server;
    QLabel *m_serverLine;
    QPushButton *m_showCode; // while the pairing code is not read: reads it (the keyring may ask)
    QLabel *m_refusedLine;   // while every pairing code is refused
    QPushButton *m_qr;
    QLineEdit *m_host;
    QLineEdit *m_code;
    QPushButton *m_merge;
    QPushButton *m_pull;
    QPushButton *m_push;
    SettingsSwitch *m_live;
    SettingsSwitch *m_auto;
    Spinner *m_spinner;
    QLabel *m_last;
    QLabel *m_pausedLine;
    QLabel *m_peerPausedLine;
    QLabel *m_peerRefusedLine; // the other device refused this code, or this device its answer
    bool m_liveOn = true;      // the stored switches; shown off while sync is paused
    bool m_autoOn = false;
    bool m_toldKeyringless = false;
};

} // namespace vexo
