// The scan of Steam, Epic, Xbox and the user's own folders, and the import of the games the user
// picks from its results: each picked game's cover is looked for and the launcher stored, one
// after another, with the progress in the status line. One scan at a time; the screen shows the
// status and hands the flow the launchers already on its shelf (they are preselected away).
#pragma once

#include "core/records/launchers.h"
#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

class GameImportFlow : public QObject {
    Q_OBJECT
public:
    // `host` parents the dialogs and shows the messages; `shelf` gives the launchers shown now.
    GameImportFlow(QWidget *host, std::function<QList<Launcher>()> shelf);

    bool running() const { return m_running; }
    // The status line while it runs ("Scanning …", "Fetching covers 3 of 9"); empty otherwise.
    const QString &status() const { return m_status; }

    QCoro::Task<> scan();
    // The dialog of the user's own folders; a scan follows when it is saved.
    QCoro::Task<> manageDirs();

Q_SIGNALS:
    void statusChanged();

private:
    QCoro::Task<QStringList> customDirs();
    void setRunning(bool on, const QString &status = {});

    QWidget *m_host;
    std::function<QList<Launcher>()> m_shelf;
    bool m_running = false;
    QString m_status;
};

} // namespace vexo
