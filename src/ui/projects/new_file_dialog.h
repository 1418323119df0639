// "New document", "New spreadsheet" or "New text": one "File name" field with "Cancel" and
// "Create". Create makes the file and closes the dialog only once that succeeded; a failure shows
// its message under the field and keeps the typed name, so the user can try again.
#pragma once

#include "ui/editors/editor_frame.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace vexo {

class NewFileDialog : public EditorFrame {
    Q_OBJECT
public:
    // Makes the file for a typed (trimmed, not empty) name: its path, or none for a name that
    // cannot be used. What it throws is shown as it is worded.
    using Create = std::function<QCoro::Task<std::optional<QString>>(QString typed)>;
    NewFileDialog(QWidget *parent, const QString &title, Create create);

    QLineEdit *field() const { return m_field; }
    // The file made, once the dialog closed after a successful Create.
    const std::optional<QString> &createdPath() const { return m_created; }

    // What Create and Enter run: an empty name closes the dialog with nothing made.
    QCoro::Task<> submit();

private:
    Create m_action;
    QLineEdit *m_field;
    std::optional<QString> m_created;
};

// Shows the dialog; the path of the file made, or none when it was cancelled or left empty.
QCoro::Task<std::optional<QString>> askNewFile(QWidget *parent, QString title, NewFileDialog::Create create);

} // namespace vexo
