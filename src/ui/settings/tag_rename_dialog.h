// "Rename" for one option of a vocabulary: the label in a focused field, a note that only the
// label changes, "Cancel" and "Save".
#pragma once

#include "ui/editors/vexo_modal.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace vexo {

class TagRenameDialog : public VexoModal {
    Q_OBJECT
public:
    TagRenameDialog(QWidget *parent, const QString &label);
    QLineEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The field's text on "Save"; none otherwise.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString label);

private:
    QLineEdit *m_field;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace vexo
