// The assistant's chat: a header naming who answers with the history and new-chat buttons, then
// the chat (transcript, error bar, drafts to review, attachment chips, composer), the list of
// stored chats, or the note that no model is connected. The state object (AssistantState) holds
// the chats, their answers and what is attached; this view draws it and runs the dialogs.
#pragma once

#include "ui/assistant/assistant_state.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace vexo {

class AssistantComposer;
class AttachmentsStrip;
class ScreenBinding;
class ChatHistoryList;
class ReviewCard;
class TranscriptModel;
class TranscriptView;

class AssistantScreen : public QWidget {
    Q_OBJECT
public:
    explicit AssistantScreen(QWidget *parent = nullptr);
    ~AssistantScreen() override;

    // The file picker of the attach button (several files, the document kinds only); tests
    // put a list of their own in its place.
    static inline std::function<QStringList(QWidget *parent)> pickFiles;

    AssistantState *state() const { return m_state; }
    AssistantComposer *composer() const { return m_composer; }
    TranscriptView *transcript() const { return m_transcript; }
    TranscriptModel *transcriptModel() const { return m_model; }
    ChatHistoryList *historyList() const { return m_history; }
    ReviewCard *reviewCard() const { return m_review; }
    AttachmentsStrip *attachmentsStrip() const { return m_chips; }
    QWidget *currentBody() const;

    // ---- actions with a part on screen (the buttons run these) ----
    QCoro::Task<> send();
    QCoro::Task<> attach();
    QCoro::Task<> toggleHistory();
    QCoro::Task<> newChat();
    QCoro::Task<> openChat(ChatSummary chat);
    // Asks first.
    QCoro::Task<> deleteChat(ChatSummary chat);

Q_SIGNALS:
    void turnEnded();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void takePrefill();
    void showChat(bool animate);
    void syncTranscript(bool animate);
    void onAnswerEnded(bool current);
    void refresh();
    void refreshDrafts();
    void toBottom();

    QWidget *buildHeader();
    QWidget *buildChatBody();
    QWidget *buildCentred(const QString &glyph, const QString &title, const QString &body, int iconSize);
    QWidget *notConfiguredView();

    AssistantState *m_state;
    ScreenBinding *m_binding = nullptr;
    QTimer m_revealTimer;

    // views
    QLabel *m_title = nullptr;
    QLabel *m_pill = nullptr;
    QToolButton *m_historyButton = nullptr;
    QToolButton *m_newButton = nullptr;
    QStackedWidget *m_bodies = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_notConfigured = nullptr;
    QWidget *m_chatBody = nullptr;
    ChatHistoryList *m_history = nullptr;
    QStackedWidget *m_chatStack = nullptr;
    QWidget *m_emptyChat = nullptr;
    TranscriptModel *m_model = nullptr;
    TranscriptView *m_transcript = nullptr;
    QWidget *m_errorBar = nullptr;
    QLabel *m_errorLabel = nullptr;
    ReviewCard *m_review = nullptr;
    AttachmentsStrip *m_chips = nullptr;
    QLabel *m_lockNote = nullptr;
    AssistantComposer *m_composer = nullptr;
};

} // namespace vexo
