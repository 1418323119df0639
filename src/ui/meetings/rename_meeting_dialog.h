// "Rename meeting": one focused "Title" field filled with the stored title, "Cancel" and "Save".
// Enter does not submit; the barrier and Escape cancel.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <optional>

class QLineEdit;

namespace vexo {

class RenameMeetingDialog : public VexoModal {
    Q_OBJECT
public:
    RenameMeetingDialog(QWidget *parent, const QString &title);
    QLineEdit *field() const { return m_field; }

    // The typed text on "Save", none on cancel.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString title);

private:
    QLineEdit *m_field;
};

} // namespace vexo
