#include "ui/assistant/assistant_state.h"

#include "core/app_db.h"
#include "core/store_changes.h"
#include "services/error_log.h"
#include "ui/assistant/assistant_text.h"

#include <QPointer>

namespace vexo {

AssistantState::AssistantState(QObject *parent) : QObject(parent)
{
    // Settings changed in the settings section, or by anyone through the store.
    connect(&AiSettingsNotice::instance(), &AiSettingsNotice::changed, this, [this] { runLogged(reloadSettings()); });
    connect(&AppDb::instance().changed, &ObservableInt::valueChanged, this, [this] {
        if (AiSettingsNotice::touches(lastTouchedTables()))
            runLogged(reloadSettings());
    });
    connect(&ChatActivity::instance(), &ChatActivity::changed, this, &AssistantState::onActivity);
    connect(&ChatActivity::instance(), &ChatActivity::deleted, this, &AssistantState::onDeleted);
}

AssistantState::~AssistantState() = default;

std::optional<qint64> AssistantState::chatId() const { return m_chat ? m_chat->chatId : std::nullopt; }

AssistantSession *AssistantState::session() const { return m_chat ? m_chat->session.get() : nullptr; }

bool AssistantState::hasPendingDrafts() const { return m_chat && !m_chat->session->pending().isEmpty(); }

std::shared_ptr<AssistantState::Chat> AssistantState::freshChat(QList<AiMessage> prior)
{
    auto chat = std::make_shared<Chat>();
    chat->stored = prior.size();
    chat->session =
        std::make_shared<AssistantSession>(std::shared_ptr<AiProvider>(m_settings->build()), std::move(prior));
    // The progress label of the current chat follows its session.
    std::weak_ptr<Chat> weak = chat;
    connect(chat->session.get(), &AssistantSession::statusChanged, this, [this, weak](const QString &status) {
        if (auto c = weak.lock(); c && c == m_chat && c->busy)
            Q_EMIT thinking(status);
    });
    return chat;
}

QList<std::shared_ptr<AssistantState::Chat>> AssistantState::liveChats() const
{
    QList<std::shared_ptr<Chat>> out = m_running;
    if (m_chat && !out.contains(m_chat))
        out.prepend(m_chat);
    return out;
}

void AssistantState::setChat(std::shared_ptr<Chat> chat)
{
    m_chat = std::move(chat);
    Q_EMIT chatShown();
}

// ---- start ----

void AssistantState::apply(AssistantLoad load)
{
    // The first load also reads the settings; later ones follow the stored chats, while the
    // settings' own reload (reloadSettings) hands a changed client to the chats under way.
    const bool first = m_loading;
    m_chats = load.chats;
    if (first) {
        m_settings = load.settings;
        if (!m_chat && m_settings->ready())
            m_chat = freshChat();
        m_loading = false;
        Q_EMIT chatShown();
    } else if (m_showHistory) {
        Q_EMIT chatsChanged();
    }
    Q_EMIT changed();
}

void AssistantState::firstLoadEnded()
{
    if (!std::exchange(m_booting, false))
        return;
    m_settingsLoading = false;
    if (m_settingsAgain)
        runLogged(reloadSettings());
}

QCoro::Task<> AssistantState::reloadSettings()
{
    // One load at a time; changes that come while it runs are read by one more load.
    if (m_settingsLoading) {
        m_settingsAgain = true;
        co_return;
    }
    QPointer<AssistantState> self(this);
    m_settingsLoading = true;
    AiSettings settings;
    try {
        do {
            m_settingsAgain = false;
            settings = co_await AiSettings::load();
            if (!self)
                co_return;
        } while (m_settingsAgain);
    } catch (const std::exception &) {
        if (self)
            m_settingsLoading = false;
        co_return; // the chats go on with the settings they have
    }
    m_settingsLoading = false;
    applySettings(settings);
}

void AssistantState::applySettings(const AiSettings &settings)
{
    m_settings = settings;
    if (settings.ready()) {
        // The next request of every chat, one whose answer runs included, goes to the new client.
        if (!m_chat)
            setChat(freshChat());
        else
            for (const std::shared_ptr<Chat> &c : liveChats())
                c->session->setProvider(std::shared_ptr<AiProvider>(settings.build()));
    }
    Q_EMIT changed();
}

// ---- sending ----

QCoro::Task<> AssistantState::send(QString typed)
{
    const QString text = typed.trimmed();
    QList<DocExtract> usable;
    for (const DocExtract &e : m_attached) {
        if (e.ok())
            usable << e;
    }
    if ((text.isEmpty() && usable.isEmpty()) || !configured() || m_chat->busy || m_chat->readOnly)
        co_return;
    const QString message = DocText::compose(text.isEmpty() ? kAttachedOnly : text, usable);
    QPointer<AssistantState> self(this);
    const std::shared_ptr<Chat> chat = m_chat;
    const AiSettings settings = *m_settings;
    chat->busy = true;
    chat->error.clear();
    Q_EMIT questionTaken();
    m_attached.clear();
    m_running << chat;
    ++s_turns;
    // One writer per chat: other screens show it read-only until this answer is stored.
    const std::optional<qint64> claimed = chat->chatId;
    if (claimed)
        ChatActivity::instance().begin(*claimed, chat.get());

    // The question is in the history from the start of the call.
    QCoro::Task<QString> turn = chat->session->send(message);
    Q_EMIT transcriptGrew();

    try {
        co_await std::move(turn);
    } catch (const TurnCancelled &) {
        // the chat was deleted: nothing to say, nothing to store
    } catch (const AiException &e) {
        chat->error = e.message();
    } catch (const std::exception &e) {
        chat->error = QStringLiteral("Something went wrong: ") + QString::fromUtf8(e.what());
    }
    if (!chat->deleted)
        co_await persist(self, chat, settings);
    chat->busy = false;
    --s_turns;
    if (claimed)
        ChatActivity::instance().end(*claimed, chat.get());
    if (!self)
        co_return;
    m_running.removeOne(chat);
    Q_EMIT answerEnded(chat == m_chat);
}

QCoro::Task<> AssistantState::persist(QPointer<AssistantState> self, std::shared_ptr<Chat> chat, AiSettings settings)
{
    if (chat->session->history().isEmpty())
        co_return;
    try {
        if (!chat->chatId)
            chat->chatId = co_await ChatStore::create(settings.model(), settings.provider);
        // Appended after whatever another screen stored meanwhile, from this chat's own count.
        const QList<AiMessage> history = chat->session->history();
        co_await ChatStore::save(*chat->chatId, history, chat->stored);
        chat->stored = history.size();
        QList<ChatSummary> chats = co_await ChatStore::list();
        if (self) {
            self->m_chats = chats;
            if (self->m_showHistory)
                Q_EMIT self->chatsChanged();
        }
    } catch (const std::exception &) {
        // the conversation goes on in memory; the list stays as it was
    }
}

// ---- one writer per chat ----

void AssistantState::onActivity(qint64 id)
{
    if (!m_chat || m_chat->chatId != id)
        return;
    const void *owner = ChatActivity::instance().answering(id);
    if (owner == m_chat.get())
        return;
    if (owner) {
        m_chat->readOnly = true;
        Q_EMIT changed();
    } else if (m_chat->readOnly) {
        runLogged(catchUp(m_chat));
    }
}

QCoro::Task<> AssistantState::catchUp(std::shared_ptr<Chat> chat)
{
    QPointer<AssistantState> self(this);
    QList<AiMessage> messages;
    bool read = true;
    try {
        messages = co_await ChatStore::messages(*chat->chatId);
    } catch (const std::exception &) {
        read = false; // answered on from its own count, the store still loses nothing
    }
    if (!self || chat->deleted || ChatActivity::instance().answering(*chat->chatId))
        co_return; // answered elsewhere again: the end of that answer catches up
    if (read) {
        chat->session->resetHistory(messages);
        chat->stored = messages.size();
    }
    chat->readOnly = false;
    if (chat == m_chat)
        Q_EMIT transcriptGrew();
}

void AssistantState::onDeleted(qint64 id)
{
    QList<std::shared_ptr<Chat>> stopping;
    for (const std::shared_ptr<Chat> &c : liveChats()) {
        if (c->chatId != id)
            continue;
        c->deleted = true;
        if (c->busy)
            stopping << c;
    }
    if (m_chat && m_chat->deleted) {
        // As when this screen deletes it: a new, empty chat takes its place.
        if (m_settings && m_settings->ready())
            setChat(freshChat());
        else
            m_chat.reset();
    }
    Q_EMIT changed();
    // Last: a cancelled answer may end at once, inside this call.
    for (const std::shared_ptr<Chat> &c : stopping)
        c->session->cancel();
}

// ---- history ----

QCoro::Task<> AssistantState::toggleHistory()
{
    QPointer<AssistantState> self(this);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (!self)
        co_return;
    m_chats = chats;
    m_showHistory = !m_showHistory;
    if (m_showHistory)
        Q_EMIT chatsChanged();
    Q_EMIT changed();
}

QCoro::Task<> AssistantState::openChat(ChatSummary row)
{
    if (!m_settings || !m_settings->ready())
        co_return;
    QPointer<AssistantState> self(this);
    const std::optional<qint64> previous = chatId();
    std::shared_ptr<Chat> chat;
    // A chat whose answer runs in this screen: back to that conversation as it goes on.
    for (const std::shared_ptr<Chat> &c : m_running)
        if (c->chatId == row.id)
            chat = c;
    if (!chat) {
        QList<AiMessage> messages;
        for (;;) {
            const bool wasAnswered = ChatActivity::instance().answering(row.id);
            messages = co_await ChatStore::messages(row.id);
            if (!self)
                co_return;
            // An answer that ended while the messages were read may be stored now: read again.
            if (!wasAnswered || ChatActivity::instance().answering(row.id))
                break;
        }
        chat = freshChat(std::move(messages));
        chat->chatId = row.id;
        chat->readOnly = ChatActivity::instance().answering(row.id) != nullptr;
    }
    m_showHistory = false;
    setChat(chat);
    Q_EMIT changed();
    if (previous && *previous != row.id)
        co_await ChatStore::deleteIfEmpty(*previous);
}

QCoro::Task<> AssistantState::newChat()
{
    QPointer<AssistantState> self(this);
    const std::optional<qint64> previous = chatId();
    m_showHistory = false;
    if (m_settings && m_settings->ready())
        setChat(freshChat());
    Q_EMIT changed();
    if (previous)
        co_await ChatStore::deleteIfEmpty(*previous);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (self)
        m_chats = chats;
}

QCoro::Task<> AssistantState::deleteChat(ChatSummary row)
{
    QPointer<AssistantState> self(this);
    // Every screen hears of it: an answer running in the chat stops, a screen showing it starts
    // a new chat.
    co_await ChatStore::deleteChat(row.id);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (!self)
        co_return;
    m_chats = chats;
    Q_EMIT chatsChanged();
    Q_EMIT changed();
}

// ---- drafts ----

QCoro::Task<> AssistantState::approve(AiProposalPtr draft)
{
    QPointer<AssistantState> self(this);
    ++m_writing;
    Q_EMIT draftsChanged();
    QString failure;
    try {
        co_await draft->apply();
    } catch (const std::exception &) {
        failure = draft->failure();
    }
    if (!self)
        co_return;
    --m_writing;
    Q_EMIT draftsChanged();
    Q_EMIT said(failure.isEmpty() ? QStringLiteral("Saved: ") + draft->summary() : failure);
}

QCoro::Task<> AssistantState::approveAll()
{
    QPointer<AssistantState> self(this);
    const QList<AiProposalPtr> taken = m_chat ? m_chat->session->pending() : QList<AiProposalPtr>();
    ++m_writing;
    Q_EMIT draftsChanged();
    // One write after another, in the order the drafts were made. A draft that cannot be saved
    // stays on the card with its reason; the others are saved all the same.
    qsizetype saved = 0, failed = 0;
    QString failure;
    for (const AiProposalPtr &draft : taken) {
        if (const auto why = draft->problem()) {
            ++failed;
            failure = *why;
            continue;
        }
        try {
            co_await draft->apply();
            saved += draft->approved() ? 1 : 0;
        } catch (const std::exception &) {
            ++failed;
            failure = draft->failure();
        }
    }
    if (!self)
        co_return;
    --m_writing;
    Q_EMIT draftsChanged();
    Q_EMIT said(approveAllText(saved, failed, failure));
}

void AssistantState::discard(const AiProposalPtr &draft)
{
    draft->discard();
    Q_EMIT draftsChanged();
}

// ---- attachments ----

QCoro::Task<> AssistantState::attach(QStringList paths)
{
    QPointer<AssistantState> self(this);
    m_reading = true;
    Q_EMIT changed();
    QList<DocExtract> fresh;
    try {
        for (const QString &path : paths) {
            bool known = false;
            for (const DocExtract &e : (self ? m_attached : QList<DocExtract>()))
                known = known || e.path == path;
            for (const DocExtract &e : fresh)
                known = known || e.path == path;
            if (known)
                continue;
            fresh << co_await DocText::extract(path);
        }
    } catch (const std::exception &e) {
        DocExtract failed;
        failed.name = QStringLiteral("attachment");
        failed.note = QString::fromUtf8(e.what());
        fresh << failed;
    }
    if (!self)
        co_return;
    m_attached << fresh;
    m_reading = false;
    const QString failure = attachFailureText(fresh);
    if (!failure.isEmpty() && m_chat)
        m_chat->error = failure;
    Q_EMIT changed();
}

void AssistantState::removeAttachment(int index)
{
    if (index < 0 || index >= m_attached.size())
        return;
    m_attached.removeAt(index);
    Q_EMIT changed();
}

} // namespace vexo
