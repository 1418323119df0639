// Quick capture: one field near the top of the window; whatever is typed becomes a new note
// without a project.
#pragma once

#include "ui/editors/vexo_modal.h"

class QPushButton;
class QTextEdit;

namespace vexo {

QCoro::Task<> showQuickCapture(QWidget *parent);

class QuickCaptureDialog : public VexoModal {
    Q_OBJECT
public:
    explicit QuickCaptureDialog(QWidget *parent);

    QTextEdit *field() const { return m_field; }
    QPushButton *captureButton() const { return m_capture; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitField();

    QTextEdit *m_field = nullptr;
    QPushButton *m_capture = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_saving = false;
};

} // namespace vexo
