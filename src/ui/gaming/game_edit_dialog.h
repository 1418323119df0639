// "Add game" / "Edit game": a launcher's name and launch target; when editing also "Delete" and
// "Fetch art". The dialog saves through the store itself and stays open, with what was typed,
// when a save fails.
#pragma once

#include "core/records/launchers.h"
#include "ui/editors/vexo_modal.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class GameEditDialog : public VexoModal {
    Q_OBJECT
public:
    GameEditDialog(QWidget *parent, std::optional<Launcher> launcher);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *targetField() const { return m_target; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *fetchButton() const { return m_fetch; }
    QLabel *errorLabel() const { return m_error; }
    bool saved() const { return m_saved; }
    bool deleted() const { return m_deleted; }

    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> fetchArt();

private:
    void fail(const QString &text);
    void setBusy(bool busy);

    std::optional<Launcher> m_launcher;
    QLineEdit *m_name;
    QLineEdit *m_target;
    QLabel *m_error;
    QPushButton *m_delete = nullptr;
    QPushButton *m_fetch = nullptr;
    QPushButton *m_cancel;
    QPushButton *m_save;
    bool m_saved = false;
    bool m_deleted = false;
};

// Opens the dialog and completes when it closes.
QCoro::Task<> editGame(QWidget *parent, std::optional<Launcher> launcher);

} // namespace vexo
