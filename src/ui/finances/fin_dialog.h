// The frame the finance and subscription dialogs share: a title, a scrolling column of
// content, a line for failures in the dialog's own words, and a row of actions.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QBoxLayout;
class QVBoxLayout;

namespace vexo {

enum class ButtonKind;

class FinDialog : public VexoModal {
    Q_OBJECT
public:
    FinDialog(QWidget *parent, const QString &title, int width);

    QVBoxLayout *content() const { return m_col; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *errorLabel() const { return m_error; }
    // Actions are added left to right; `stretch` pushes those after it to the right.
    QPushButton *addAction(const QString &text, ButtonKind kind);
    void addActionStretch();
    void showError(const QString &text);
    // Sizes the scroll area to the content, up to `maxHeight`; call once the content is built.
    void fitContent(int maxHeight = 560);

    // A field with a small label above it, stacked into `into`.
    static QLineEdit *labelledField(QBoxLayout *into, const QString &label, const QString &text,
                                    const QString &hint = {}, bool number = false);

    // A typed number: blank gives `blank`; text that is not a number shows "Not a number: <text>"
    // and gives none, so the caller stores nothing and the dialog stays open.
    std::optional<double> readNumber(QLineEdit *field, double blank = 0);

protected:
    bool m_busy = false;

private:
    QVBoxLayout *m_col = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_error = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace vexo
