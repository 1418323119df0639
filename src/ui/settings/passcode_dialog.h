// The passcode question of the lock card: a title, a line under it, an obscured "Passcode" field
// (and, for a new code, "Repeat passcode" below it) and "Cancel"/"OK". OK and Enter hand the text
// exactly as typed, even empty, to the card's write while the dialog stays open; a refused code,
// or a repeat that differs, keeps it open with the reason.
#pragma once

#include "ui/editors/editor_frame.h"

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vexo {

class PasscodeDialog : public EditorFrame {
    Q_OBJECT
public:
    // `use` stores what the code asks for and gives false when it refused the code.
    using Use = std::function<QCoro::Task<bool>(QString code)>;
    struct Texts {
        QString title;
        QString message;    // the line under the title
        QString failure;    // "<failure>: <reason>" when the write fails
        QString refusal;    // shown when `use` refused the code
        bool twice = false; // a new code: typed a second time, and the two must match
    };
    PasscodeDialog(QWidget *parent, Texts texts, Use use);
    QLineEdit *field() const { return m_field; }
    QLineEdit *repeatField() const { return m_repeat; } // null unless the code is typed twice
    QPushButton *okButton() const { return primaryButton(); }

    // Asks, then runs `use` on the typed code with the dialog open: true once `use` took a code
    // (the dialog closes), false on "Cancel", Escape or the barrier. A refused code or a failed
    // write keeps the dialog open with the reason and the code as typed.
    static QCoro::Task<bool> ask(QWidget *parent, Texts texts, Use use);

private:
    QCoro::Task<> submit();
    QLineEdit *m_field;
    QLineEdit *m_repeat = nullptr;
    Texts m_texts;
    Use m_use;
};

} // namespace vexo
