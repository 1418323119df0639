// "Folders to scan": the user's own game folders (the device-local setting game_scan_dirs).
// Every change is written at once; "Scan now" ends the dialog accepted, "Close" rejected.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class ScanDirsDialog : public VexoModal {
    Q_OBJECT
public:
    ScanDirsDialog(QWidget *parent, QStringList dirs);

    // The system's folder picker; tests replace it. Returns the chosen folder or "".
    static std::function<QString(QWidget *parent)> &folderPicker();

    const QStringList &dirs() const { return m_dirs; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *scanButton() const { return m_scan; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *errorLabel() const { return m_error; }

    QCoro::Task<> addFolder();
    QCoro::Task<> removeFolder(QString dir);

private:
    QCoro::Task<> store(QStringList dirs);
    void rebuildRows();

    QStringList m_dirs;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QLabel *m_error;
    QPushButton *m_add;
    QPushButton *m_scan;
};

} // namespace vexo
