// The Assistant card: which model service the assistant talks to, with its model, API key and
// server address. Keys are write-only: the field never shows a stored key, saving it empty keeps
// that key, and "Remove key" forgets it. A reload of the page after a write it did not make
// never replaces the service picked or a field typed into and not saved.
#pragma once

#include "ai/ai_settings.h"
#include "ui/settings/settings_data.h"
#include "ui/settings/settings_fields.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class SettingsScreen;
class VFilterChip;

struct AiProviderInfo {
    QString provider;
    QString chip;
    QString modelHint;
    QString baseHint; // empty: no Server URL field
};
// The three services in chip order.
const QList<AiProviderInfo> &aiProviders();
// The line under the chips for a service.
QString aiExplanation(const QString &provider);

inline const QString kAssistantSaved = QStringLiteral("Assistant connection saved");

class AssistantCard : public QWidget {
    Q_OBJECT
public:
    explicit AssistantCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    // Shows another service's stored entries; stored only by save().
    void choose(const QString &provider);
    QCoro::Task<> save();
    QCoro::Task<> removeKey();

    const std::optional<AiSettings> &settings() const { return m_ai; }
    QWidget *content() const { return m_content; }
    QList<VFilterChip *> chips() const { return m_chips; }
    QLineEdit *modelField() const { return m_model; }
    QLineEdit *keyField() const { return m_key; }
    QLineEdit *baseField() const { return m_base; }
    QWidget *keyRow() const { return m_keyRow; }
    QWidget *baseRow() const { return m_baseRow; }
    QPushButton *removeKeyButton() const { return m_removeKey; }
    QPushButton *saveButton() const { return m_save; }

private:
    void fillFields();
    void refresh();

    SettingsScreen *m_page;
    std::optional<AiSettings> m_ai;     // as on screen: the service picked, the others' entries
    std::optional<AiSettings> m_stored; // as last read or saved
    bool m_picked = false;              // a service was picked and not saved yet
    bool m_saving = false;
    QWidget *m_content;
    QList<VFilterChip *> m_chips;
    QLabel *m_explain;
    QLineEdit *m_model;
    LabelledField *m_modelRow;
    QLineEdit *m_key;
    QWidget *m_keyRow;
    QPushButton *m_removeKey;
    QLineEdit *m_base;
    LabelledField *m_baseRow;
    QPushButton *m_save;
};

} // namespace vexo
