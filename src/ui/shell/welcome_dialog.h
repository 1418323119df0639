// The first-run welcome: what the app is about, and the name for the dashboard's greeting.
#pragma once

#include "ui/kit/vexo_modal.h"

class QLineEdit;

namespace vexo {

class WelcomeDialog : public VexoModal {
    Q_OBJECT
public:
    enum Choice { startFresh = 1, pairDevice = 2 };
    explicit WelcomeDialog(QWidget *parent);
    QString name() const; // trimmed

Q_SIGNALS:
    // Either button; closing the dialog any other way emits nothing and saves nothing.
    void chosen(int choice, const QString &name);

private:
    QLineEdit *m_name;
};

// "ada lovelace" → "Ada Lovelace": the first letter of each word in upper case.
QString capitaliseWords(const QString &text);

} // namespace vexo
