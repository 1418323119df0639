// The passcode question of the lock card: a title, a line under it, one obscured "Passcode"
// field and "Cancel"/"OK". OK and Enter answer the text exactly as typed, even empty.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace vexo {

class PasscodeDialog : public VexoModal {
    Q_OBJECT
public:
    PasscodeDialog(QWidget *parent, const QString &title, const QString &message);
    QLineEdit *field() const { return m_field; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The typed text on OK or Enter; none on "Cancel", Escape or the barrier.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString title, QString message);

private:
    QLineEdit *m_field;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace vexo
