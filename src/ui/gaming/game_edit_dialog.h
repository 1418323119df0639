// "Add game" / "Edit game": a launcher's name and launch target; when editing also "Delete" and
// "Fetch art". The dialog saves through the store itself and stays open, with what was typed,
// when a save fails.
#pragma once

#include "core/records/launchers.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace vexo {

class GameEditDialog : public EditorFrame {
    Q_OBJECT
public:
    GameEditDialog(QWidget *parent, std::optional<Launcher> launcher);

    bool saved() const { return m_saved; }
    bool deleted() const { return m_deleted; }

    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> fetchArt();

private:
    std::optional<Launcher> m_launcher;
    QLineEdit *m_name;
    QLineEdit *m_target;
    QPushButton *m_fetch = nullptr;
    bool m_saved = false;
    bool m_deleted = false;
};

// Opens the dialog and completes when it closes.
QCoro::Task<> editGame(QWidget *parent, std::optional<Launcher> launcher);

} // namespace vexo
