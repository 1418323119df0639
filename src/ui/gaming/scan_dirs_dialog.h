// "Folders to scan": the user's own game folders (the device-local setting game_scan_dirs).
// Every change is written at once (a failed write keeps the list as it was and says why); "Scan
// now" ends the dialog accepted, "Close" rejected.
#pragma once

#include "ui/editors/editor_frame.h"

#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class ScanDirsDialog : public EditorFrame {
    Q_OBJECT
public:
    ScanDirsDialog(QWidget *parent, QStringList dirs);

    // The system's folder picker; tests replace it. Returns the chosen folder or "".
    static std::function<QString(QWidget *parent)> &folderPicker();

    const QStringList &dirs() const { return m_dirs; }

    QCoro::Task<> addFolder();
    QCoro::Task<> removeFolder(QString dir);

private:
    QCoro::Task<> store(QStringList dirs);
    void rebuildRows();

    QStringList m_dirs;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
};

} // namespace vexo
