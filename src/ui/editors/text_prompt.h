// The one small dialog that asks for a line of text (a new name, a label) and writes it: the
// field, an optional note under it, "Cancel" and the primary button.
#pragma once

#include "ui/editors/editor_frame.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace vexo {

struct TextPromptSetup {
    QString title;                               // "Rename meeting"
    QString label;                               // the field's label, none for a bare field
    QString text;                                // what the field starts with
    QString note;                                // a muted line under the field
    QString primary = QStringLiteral("Save");    // the primary button
    QString failure;                             // "Could not rename the meeting"
    QString name = QStringLiteral("textPrompt"); // object name, for finding the dialog
    QString placeholder;                         // the field's hint
    bool enterSubmits = false;                   // Enter in the field presses the primary button
    int width = 420;
};

class TextPrompt : public EditorFrame {
    Q_OBJECT
public:
    // `write` stores the typed text; the dialog closes only when it succeeded.
    TextPrompt(QWidget *parent, TextPromptSetup setup, std::function<QCoro::Task<>(QString)> write);
    QLineEdit *field() const { return m_field; }
    QCoro::Task<> submit();

private:
    TextPromptSetup m_setup;
    std::function<QCoro::Task<>(QString)> m_write;
    QLineEdit *m_field = nullptr;
};

// Shows the prompt and gives the text it wrote; none when it was closed without a write.
QCoro::Task<std::optional<QString>> promptText(QWidget *parent, TextPromptSetup setup,
                                               std::function<QCoro::Task<>(QString)> write);

} // namespace vexo
