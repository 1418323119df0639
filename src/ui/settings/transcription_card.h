// The Transcription card: the speech-to-text server, model, language and API key. A server on
// this machine hides the key field and says the audio stays local; the key is write-only as on
// the Assistant card.
#pragma once

#include "ai/transcriber.h"
#include "ui/settings/settings_data.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class SettingsScreen;

inline const QString kTranscriptionSaved = QStringLiteral("Transcription settings saved");
inline constexpr int kTranscriptionSavedMs = 2000;
// The example addresses under the Server URL field.
inline const QString kSttBaseHint = kSttDefaultBase + QStringLiteral("  \u00B7  http://localhost:8080/v1");

// The card's own test of a local server: plain, case-sensitive substrings of the typed address.
bool sttLooksLocal(const QString &base);
QString sttLine(bool local);

class TranscriptionCard : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptionCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    QCoro::Task<> save();
    QCoro::Task<> removeKey();

    const std::optional<TranscribeSettings> &settings() const { return m_stt; }
    QString lastMessage() const { return m_lastMessage; }
    QWidget *content() const { return m_content; }
    QLabel *line() const { return m_line; }
    QLineEdit *baseField() const { return m_base; }
    QLineEdit *modelField() const { return m_model; }
    QLineEdit *keyField() const { return m_key; }
    QWidget *keyRow() const { return m_keyRow; }
    QPushButton *removeKeyButton() const { return m_removeKey; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void messageShown(const QString &text);

private:
    void refresh();
    void say(const QString &text, int ms);

    SettingsScreen *m_page;
    std::optional<TranscribeSettings> m_stt;
    bool m_saving = false;
    QString m_lastMessage;
    QWidget *m_content;
    QLabel *m_line;
    QLineEdit *m_base;
    QLineEdit *m_model;
    QLineEdit *m_language;
    QLineEdit *m_key;
    QWidget *m_keyRow;
    QPushButton *m_removeKey;
    QPushButton *m_save;
};

} // namespace vexo
