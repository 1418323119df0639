// Everything one assistant screen knows and does, without widgets: its settings, the chat on
// screen and the chats whose answer still runs, the stored chats, the attached documents and the
// drafts being written. Each screen has its own state; every question is stored with the chat it
// was asked in, also when another chat is current by the time its answer comes, and also when the
// screen has gone. A chat answered in another screen is read-only here until that answer ends; a
// chat deleted anywhere stops its answer and stores nothing more. The screen draws the state and
// follows its signals.
#pragma once

#include "ai/ai_settings.h"
#include "ai/assistant.h"
#include "ai/chat_store.h"
#include "ai/doc_text.h"
#include "ui/assistant/assistant_data.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AssistantState : public QObject {
    Q_OBJECT
public:
    explicit AssistantState(QObject *parent = nullptr);
    ~AssistantState() override;

    // One conversation and the stored chat it belongs to (none until its first question is
    // stored). A question in flight keeps its own, whichever chat is current by then.
    struct Chat {
        std::shared_ptr<AssistantSession> session;
        std::optional<qint64> chatId;
        qsizetype stored = 0;  // how many of the session's messages are in the store
        bool busy = false;     // a question of this chat is being answered
        bool readOnly = false; // answered in another screen: no question here until that ends
        bool deleted = false;  // deleted while its answer ran: nothing more of it is stored
        QString error;         // the error bar's text while this chat is shown
    };

    // ---- what is shown ----
    bool loaded() const { return !m_loading; }
    // The current chat is being answered.
    bool busy() const { return m_chat && m_chat->busy; }
    bool readOnly() const { return m_chat && m_chat->readOnly; }
    bool reading() const { return m_reading; }
    bool showingHistory() const { return m_showHistory; }
    bool configured() const { return m_chat && m_settings && m_settings->ready(); }
    QString errorText() const { return m_chat ? m_chat->error : QString(); }
    const std::optional<AiSettings> &settings() const { return m_settings; }
    // Drafts of the current chat wait for review.
    bool hasPendingDrafts() const;
    // An approval is being written.
    bool writing() const { return m_writing > 0; }
    std::optional<qint64> chatId() const;
    AssistantSession *session() const;
    const QList<ChatSummary> &chats() const { return m_chats; }
    const QList<DocExtract> &attached() const { return m_attached; }
    // Turns of every screen started and not yet stored (they go on after their screen).
    static int turnsRunning() { return s_turns; }

    // ---- actions ----
    // A finished load; the first one also brings the settings.
    void apply(AssistantLoad load);
    // The first load ended (a settings change meanwhile is read now).
    void firstLoadEnded();
    // Asks `text` with the usable attachments; nothing when there is nothing to ask or the chat
    // cannot take a question now.
    QCoro::Task<> send(QString text);
    // Reads the documents at `paths` (those not attached yet) and attaches them.
    QCoro::Task<> attach(QStringList paths);
    void removeAttachment(int index);
    QCoro::Task<> toggleHistory();
    QCoro::Task<> newChat();
    QCoro::Task<> openChat(ChatSummary chat);
    // Deletes a stored chat (asked for already) and reads the list again.
    QCoro::Task<> deleteChat(ChatSummary chat);
    QCoro::Task<> approve(AiProposalPtr draft);
    QCoro::Task<> approveAll();
    void discard(const AiProposalPtr &draft);

Q_SIGNALS:
    void changed();                       // anything shown may have changed
    void chatShown();                     // another chat is current: draw it afresh
    void transcriptGrew();                // the current chat's messages grew
    void thinking(const QString &status); // progress of the current chat's answer
    void chatsChanged();                  // the stored chats were read again
    void draftsChanged();                 // drafts or the writing state changed
    void questionTaken();                 // a question left the composer
    void answerEnded(bool current);       // a turn of this screen was stored (or failed)
    void said(const QString &text);       // a short message for the bottom of the window

private:
    // Stores the chat whether or not the state is still there (`self`): a panel closed while
    // the answer ran must not lose it, nor be touched.
    static QCoro::Task<> persist(QPointer<AssistantState> self, std::shared_ptr<Chat> chat, AiSettings settings);
    QCoro::Task<> reloadSettings();
    void applySettings(const AiSettings &settings);
    void onActivity(qint64 chatId);
    void onDeleted(qint64 chatId);
    QCoro::Task<> catchUp(std::shared_ptr<Chat> chat);
    // The current chat and those of this screen whose answer runs.
    QList<std::shared_ptr<Chat>> liveChats() const;
    void setChat(std::shared_ptr<Chat> chat);
    std::shared_ptr<Chat> freshChat(QList<AiMessage> prior = {});

    std::optional<AiSettings> m_settings;
    std::shared_ptr<Chat> m_chat;
    QList<std::shared_ptr<Chat>> m_running; // chats of this screen whose answer runs
    bool m_loading = true;
    bool m_booting = true;         // the first load, which reads the settings, is under way
    bool m_settingsLoading = true; // a settings read is under way (the first load's included)
    bool m_settingsAgain = false;
    bool m_showHistory = false;
    bool m_reading = false;
    int m_writing = 0;
    QList<ChatSummary> m_chats;
    QList<DocExtract> m_attached;
    static inline int s_turns = 0;
};

} // namespace vexo
