// The assistant's chat: a header naming who answers with the history and new-chat buttons, then
// the chat (transcript, error bar, drafts to review, attachment chips, composer), the list of
// stored chats, or the note that no model is connected. Each screen has its own conversation;
// every question is stored with the chat it was asked in, also when another chat is current by
// the time its answer comes, and also when the screen has gone. Each chat keeps its own busy
// state and error. A change of the connection settings applies to the next request of every
// chat. A chat being answered in another screen is shown read-only until that answer ends, and
// then as the store holds it; a chat deleted anywhere stops its answer and stores nothing more.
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
        qsizetype stored = 0;  // how many of the session's messages are in the store
        bool busy = false;     // a question of this chat is being answered
        bool readOnly = false; // answered in another screen: no question here until that ends
        bool deleted = false;  // deleted while its answer ran: nothing more of it is stored
        QString error;         // the error bar's text while this chat is shown
    };

    // ---- what tests look at ----
    bool loaded() const { return !m_loading; }
    // The chat on screen is being answered.
    bool busy() const { return m_chat && m_chat->busy; }
    bool readOnly() const { return m_chat && m_chat->readOnly; }
    bool reading() const { return m_reading; }
    bool showingHistory() const { return m_showHistory; }
    bool configured() const { return m_chat && m_settings && m_settings->ready(); }
    QString errorText() const { return m_chat ? m_chat->error : QString(); }
    const std::optional<AiSettings> &settings() const { return m_settings; }
    // Drafts of the chat on screen wait for review.
    bool hasPendingDrafts() const;
    // An approval is being written.
    bool writing() const { return m_writing > 0; }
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
    // Stores the chat whether or not the screen is still there (`self`); a screen closed
    // while the answer ran must not lose it.
    static QCoro::Task<> persist(QPointer<AssistantScreen> self, std::shared_ptr<Chat> chat, AiSettings settings);
    QCoro::Task<> reloadSettings();
    void applySettings(const AiSettings &settings);
    void onActivity(qint64 chatId);
    void onDeleted(qint64 chatId);
    QCoro::Task<> catchUp(std::shared_ptr<Chat> chat);
    // The chat on screen and those of this screen whose answer runs.
    QList<std::shared_ptr<Chat>> liveChats() const;
    void setChat(std::shared_ptr<Chat> chat);
    void setError(const QString &text);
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
    QList<std::shared_ptr<Chat>> m_running; // chats of this screen whose answer runs
    bool m_loading = true;
    ScreenBinding *m_binding = nullptr;
    bool m_booting = true; // the first load, which reads the settings, is under way
    bool m_showHistory = false;
    bool m_reading = false;
    bool m_settingsLoading = false;
    bool m_settingsAgain = false;
    int m_writing = 0;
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
    QLabel *m_lockNote = nullptr;
    AssistantComposer *m_composer = nullptr;
};

} // namespace vexo
