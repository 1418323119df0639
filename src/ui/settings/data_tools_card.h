// The Data tools card: every table to one JSON file, such a file back in place of all data,
// and a backup folder restored over the live data (the process then ends).
#pragma once

#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vexo {

class SettingsScreen;

inline const QString kImportQuestion = QStringLiteral(
    "This REPLACES all current data with the export file's contents. A backup of the current state is made first "
    "if a backup folder is configured. Continue?");

// Secrets live in the system keyring, never in an export or a backup: the export and restore
// messages say so.
inline const QString kSecretsLeftOut = QStringLiteral("API keys and pairing codes are not included.");

class DataToolsCard : public QWidget {
    Q_OBJECT
public:
    explicit DataToolsCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &) {}

    QCoro::Task<> exportJson();
    QCoro::Task<> importJson();
    QCoro::Task<> restoreBackup();

private:
    SettingsScreen *m_page;
    QPushButton *m_export;
    QPushButton *m_import;
    QPushButton *m_restore;
};

} // namespace vexo
