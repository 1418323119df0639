// "New template" / "Edit template": the name, what the template creates (to-dos, a note or
// today's journal) and the body, with "Cancel" and "Save". "Save" writes the template and closes
// once it is stored; a blank name marks the field and keeps the dialog open.
#pragma once

#include "ui/editors/editor_frame.h"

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

class TemplateEditorDialog : public EditorFrame {
    Q_OBJECT
public:
    // `row` is the stored template, or empty for a new one.
    TemplateEditorDialog(QWidget *parent, const QVariantMap &row);

    QLineEdit *nameField() const { return m_name; }
    QComboBox *kindBox() const { return m_kind; }
    QPushButton *saveButton() const { return primaryButton(); }

    QCoro::Task<> save();

private:
    void fitBody();

    QLineEdit *m_name;
    QComboBox *m_kind;
    QPlainTextEdit *m_body;
    std::optional<qint64> m_id;
    std::optional<QVariantMap> m_loaded; // the stored row, so that a save writes only what changed
    QString m_chosen;
};

} // namespace vexo
