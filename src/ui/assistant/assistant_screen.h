// The assistant's chat: a header naming who answers with the history and new-chat buttons, then
// the chat (transcript, error bar, drafts to review, attachment chips, composer), the list of
// stored chats, or the note that no model is connected. Each screen has its own conversation;
// every question is stored with the chat it was asked in, also when another chat is current by
// the time its answer comes, and also when the screen has gone.
#pragma once

#include "ai/ai_settings.h"
#include "ai/assistant.h"
#include "ai/chat_store.h"
#include "ai/doc_text.h"
#include "ui/assistant/assistant_data.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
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

    // One conversation and the stored chat it belongs to (none until its first question is
    // stored). A question in flight keeps its own, whichever chat the screen shows by then.
    struct Chat {
        std::shared_ptr<AssistantSession> session;
        std::optional<qint64> chatId;
        // Answers shown after the message at that history index: the reply of a turn whose
        // text came with tool calls in an earlier step and whose last step had no text.
        QHash<qsizetype, QString> answers;
    };

    // ---- what tests look at ----
    bool loaded() const { return !m_loading; }
    bool busy() const { return m_busy; }
    bool reading() const { return m_reading; }
    bool showingHistory() const { return m_showHistory; }
    bool configured() const { return m_chat != nullptr; }
    QString errorText() const { return m_error; }
    std::optional<qint64> chatId() const;
    AssistantSession *session() const;
    const QList<ChatSummary> &chats() const { return m_chats; }
    const QList<DocExtract> &attached() const { return m_attached; }
    AssistantComposer *composer() const { return m_composer; }
    TranscriptView *transcript() const { return m_transcript; }
    TranscriptModel *transcriptModel() const { return m_model; }
    ChatHistoryList *historyList() const { return m_history; }
    ReviewCard *reviewCard() const { return m_review; }
    AttachmentsStrip *attachmentsStrip() const { return m_chips; }
    QWidget *currentBody() const;
    QLabel *providerPill() const { return m_pill; }

    // ---- actions (the buttons run these) ----
    QCoro::Task<> send();
    QCoro::Task<> attach();
    QCoro::Task<> toggleHistory();
    QCoro::Task<> newChat();
    QCoro::Task<> openChat(ChatSummary chat);
    QCoro::Task<> deleteChat(ChatSummary chat);
    QCoro::Task<> approve(AiProposalPtr draft);
    QCoro::Task<> approveAll();
    void discard(const AiProposalPtr &draft);
    void removeAttachment(int index);
    // Turns of every screen started and not yet stored (they go on after their screen).
    static int turnsRunning() { return s_turns; }

Q_SIGNALS:
    void turnEnded();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void apply(AssistantLoad load);
    QCoro::Task<> persist(std::shared_ptr<Chat> chat, AiSettings settings);
    void takePrefill();
    void say(const QString &text);
    std::shared_ptr<Chat> freshChat(QList<AiMessage> prior = {});
    void showChat(bool animate);
    void syncTranscript(bool animate);
    void refresh();
    void refreshDrafts();
    void toBottom();

    QWidget *buildHeader();
    QWidget *buildChatBody();
    QWidget *buildCentred(const QString &glyph, const QString &title, const QString &body, int iconSize);

    // state
    std::optional<AiSettings> m_settings;
    std::shared_ptr<Chat> m_chat;
    bool m_loading = true;
    ScreenBinding *m_binding = nullptr;
    bool m_busy = false;
    bool m_showHistory = false;
    bool m_reading = false;
    QString m_error;
    QList<ChatSummary> m_chats;
    QList<DocExtract> m_attached;
    QTimer m_revealTimer;
    static inline int s_turns = 0;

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
    AssistantComposer *m_composer = nullptr;
};

} // namespace vexo
