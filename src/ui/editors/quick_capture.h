// Quick capture: one field near the top of the window; whatever is typed becomes a new note
// without a project.
#pragma once

#include "ui/editors/editor_frame.h"

class QTextEdit;

namespace vexo {

QCoro::Task<> showQuickCapture(QWidget *parent);

class QuickCaptureDialog : public EditorFrame {
    Q_OBJECT
public:
    explicit QuickCaptureDialog(QWidget *parent);

    QTextEdit *field() const { return m_field; }

    // A blank field writes nothing; a failed write keeps the text and says why.
    QCoro::Task<> save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitField();

    QTextEdit *m_field = nullptr;
};

} // namespace vexo
