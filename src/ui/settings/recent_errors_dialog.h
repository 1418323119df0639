// "Recent errors": the last lines of the error log, selectable, with "Clear log" and "Close".
#pragma once

#include "ui/kit/vexo_modal.h"

class QPlainTextEdit;
class QPushButton;

namespace vexo {

class RecentErrorsDialog : public VexoModal {
    Q_OBJECT
public:
    RecentErrorsDialog(const QString &text, QWidget *parent);
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *closeButton() const { return m_close; }

private:
    QPlainTextEdit *m_text;
    QPushButton *m_clear;
    QPushButton *m_close;
};

} // namespace vexo
