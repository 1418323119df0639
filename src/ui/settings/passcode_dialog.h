// The passcode question of the lock card: a title, a line under it, one obscured "Passcode"
// field and "Cancel"/"OK". OK and Enter hand the text exactly as typed, even empty, to the
// card's write while the dialog stays open.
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
    PasscodeDialog(QWidget *parent, const QString &title, const QString &message, QString failure, Use use);
    QLineEdit *field() const { return m_field; }
    QPushButton *okButton() const { return primaryButton(); }
    std::optional<bool> taken() const { return m_taken; }

    // Asks, then runs `use` on the typed code with the dialog open: gives what `use` gave (the
    // dialog closes), none on "Cancel", Escape or the barrier. When `use` fails the dialog stays
    // open with "<failure>: <reason>" and the code as typed.
    static QCoro::Task<std::optional<bool>> ask(QWidget *parent, QString title, QString message, QString failure,
                                                Use use);

private:
    QCoro::Task<> submit();
    QLineEdit *m_field;
    QString m_failure;
    Use m_use;
    std::optional<bool> m_taken;
};

} // namespace vexo
