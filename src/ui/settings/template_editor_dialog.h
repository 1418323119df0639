// "New template" / "Edit template": the name, what the template creates (to-dos, a note or
// today's journal) and the body, with "Cancel" and "Save".
#pragma once

#include "ui/editors/vexo_modal.h"

#include <QVariantMap>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vexo {

struct TemplateKindInfo {
    const char *kind;
    const char *label;
};
// The three kinds in the dropdown's order, to-dos first.
const QList<TemplateKindInfo> &templateKinds();

struct TemplateDraft {
    QString name; // as typed
    QString kind;
    QString body; // as typed
};

class TemplateEditorDialog : public VexoModal {
    Q_OBJECT
public:
    // `row` is the stored template, or empty for a new one; `draft` (when given) refills what was
    // typed before a save failed.
    TemplateEditorDialog(QWidget *parent, const QVariantMap &row, const std::optional<TemplateDraft> &draft = {});

    QLineEdit *nameField() const { return m_name; }
    QComboBox *kindBox() const { return m_kind; }
    QPlainTextEdit *bodyField() const { return m_body; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString chosenKind() const { return m_chosen; }

    // What was typed on "Save"; none otherwise.
    static QCoro::Task<std::optional<TemplateDraft>> ask(QWidget *parent, QVariantMap row,
                                                         std::optional<TemplateDraft> draft = {});

private:
    void fitBody();

    QLineEdit *m_name;
    QComboBox *m_kind;
    QPlainTextEdit *m_body;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QString m_chosen;
};

} // namespace vexo
