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
    // A name typed and then a press beside the card: "Save changes?" first; "Save" takes it as
    // "Start fresh" does.
    bool hasUnsavedChanges() const override { return !name().isEmpty(); }
    QString unsavedText() const override;
    QString unsavedName() const override { return QStringLiteral("your name"); }
    QCoro::Task<bool> saveChanges() override;

Q_SIGNALS:
    // Either button, or "Save" of the close question; "Don't save" emits nothing and saves nothing.
    void chosen(int choice, const QString &name);

private:
    QLineEdit *m_name;
};

// "ada lovelace" → "Ada Lovelace": the first letter of each word in upper case.
QString capitaliseWords(const QString &text);

} // namespace vexo
