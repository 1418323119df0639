#include "ui/assistant/assistant_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/navigation.h"
#include "core/store_changes.h"
#include "services/error_log.h"
#include "ui/assistant/assistant_spinner.h"
#include "ui/assistant/assistant_text.h"
#include "ui/assistant/attachments_strip.h"
#include "ui/assistant/chat_history_list.h"
#include "ui/assistant/composer.h"
#include "ui/assistant/message_views.h"
#include "ui/assistant/review_card.h"
#include "ui/assistant/transcript_model.h"
#include "ui/editors/vexo_modal.h"
#include "ui/icons.h"
#include "ui/screen_binding.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

QStringList systemPicker(QWidget *parent)
{
    QStringList patterns;
    for (const QString &ext : DocText::extensions())
        patterns << QStringLiteral("*.") + ext;
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Attach documents"), QString(),
                                         QStringLiteral("Documents (%1)").arg(patterns.join(QLatin1Char(' '))));
}

} // namespace

AssistantScreen::AssistantScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(vPad(this));
    col->setSpacing(10);
    col->addWidget(buildHeader());

    m_bodies = new QStackedWidget;
    m_loadingView = new QWidget;
    auto *lv = new QVBoxLayout(m_loadingView);
    lv->addWidget(new AssistantSpinner(28), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_loadingView);

    m_history = new ChatHistoryList;
    connect(m_history, &ChatHistoryList::openRequested, this, [this](ChatSummary c) { runLogged(openChat(c)); });
    connect(m_history, &ChatHistoryList::deleteRequested, this, [this](ChatSummary c) { runLogged(deleteChat(c)); });
    m_bodies->addWidget(m_history);

    m_notConfigured = buildCentred(QStringLiteral("auto_awesome"), kNotConfiguredTitle, kNotConfiguredBody, 56);
    m_notConfigured->setObjectName(QStringLiteral("notConfigured"));
    m_bodies->addWidget(m_notConfigured);

    m_chatBody = buildChatBody();
    m_bodies->addWidget(m_chatBody);
    col->addWidget(m_bodies, 1);

    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(kRevealClearMs);
    connect(&m_revealTimer, &QTimer::timeout, this, [this] { m_model->setRevealKey(-1); });

    connect(&assistantPrefill(), &ObservableValue::valueChanged, this, [this] { takePrefill(); });
    // Settings changed in the settings section, or by anyone through the store.
    connect(&AiSettingsNotice::instance(), &AiSettingsNotice::changed, this, [this] { runLogged(reloadSettings()); });
    connect(&AppDb::instance().changed, &ObservableInt::valueChanged, this, [this] {
        if (AiSettingsNotice::touches(lastTouchedTables()))
            runLogged(reloadSettings());
    });
    connect(&ChatActivity::instance(), &ChatActivity::changed, this, &AssistantScreen::onActivity);
    connect(&ChatActivity::instance(), &ChatActivity::deleted, this, &AssistantScreen::onDeleted);
    onTheme(this, [this] { refresh(); });
    refresh();
    // The first load reads the settings: a change meanwhile is read again once it ended.
    m_settingsLoading = true;
    m_binding = bindScreen(this, assistantLoader(), [this](AssistantLoad l) { apply(std::move(l)); },
                           {QString(), QStringLiteral("Couldn't read your chats"),
                            [this](const QString &text) { showSnack(this, text); }});
    connect(m_binding, &ScreenBinding::loadFinished, this, [this] {
        if (!std::exchange(m_booting, false))
            return;
        m_settingsLoading = false;
        if (m_settingsAgain)
            runLogged(reloadSettings());
    });
    takePrefill();
}

AssistantScreen::~AssistantScreen() = default;

QWidget *AssistantScreen::buildHeader()
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_title = vLabel(kAssistantTitle, TextRole::headlineSmall);
    m_title->setObjectName(QStringLiteral("assistantTitle"));
    row->addWidget(m_title, 0);
    m_pill = new QLabel;
    m_pill->setObjectName(QStringLiteral("providerPill"));
    m_pill->setFont(vFont(11.5, QFont::DemiBold));
    m_pill->hide();
    row->addWidget(m_pill);
    row->addStretch(1);
    m_historyButton = vIconButton(QStringLiteral("history"), 20, QStringLiteral("Chat history"));
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    connect(m_historyButton, &QToolButton::clicked, this, [this] { runLogged(toggleHistory()); });
    m_newButton = vIconButton(QStringLiteral("add_comment"), 20, QStringLiteral("New chat"));
    m_newButton->setObjectName(QStringLiteral("newChatButton"));
    connect(m_newButton, &QToolButton::clicked, this, [this] { runLogged(newChat()); });
    row->addWidget(m_historyButton);
    row->addWidget(m_newButton);
    col->addLayout(row);
    auto *intro = vLabel(kAssistantIntro, TextRole::muted);
    intro->setObjectName(QStringLiteral("assistantIntro"));
    intro->setWordWrap(true);
    col->addWidget(intro);
    return box;
}

QWidget *AssistantScreen::buildCentred(const QString &glyph, const QString &title, const QString &body, int iconSize)
{
    auto *outer = new QWidget;
    auto *ov = new QVBoxLayout(outer);
    ov->setAlignment(Qt::AlignCenter);
    auto *inner = new QWidget;
    inner->setMaximumWidth(420);
    auto *col = new QVBoxLayout(inner);
    col->setSpacing(8);
    col->addWidget(new VIcon(glyph, iconSize, VColor::faint), 0, Qt::AlignHCenter);
    auto *t = vLabel(title, TextRole::titleMedium);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    col->addWidget(t);
    auto *b = vLabel(body, TextRole::muted);
    b->setAlignment(Qt::AlignCenter);
    b->setWordWrap(true);
    col->addWidget(b);
    ov->addWidget(inner, 0, Qt::AlignCenter);
    return outer;
}

QWidget *AssistantScreen::buildChatBody()
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_chatStack = new QStackedWidget;
    m_emptyChat = buildCentred(QStringLiteral("auto_awesome"), kEmptyChatTitle, kEmptyChatBody, 40);
    m_emptyChat->setObjectName(QStringLiteral("emptyChat"));
    m_chatStack->addWidget(m_emptyChat);
    m_model = new TranscriptModel(this);
    m_transcript = new TranscriptView(m_model);
    m_chatStack->addWidget(m_transcript);
    col->addWidget(m_chatStack, 1);

    m_errorBar = new QFrame;
    m_errorBar->setObjectName(QStringLiteral("errorBar"));
    auto *er = new QHBoxLayout(m_errorBar);
    er->setContentsMargins(12, 8, 12, 8);
    er->setSpacing(8);
    er->addWidget(new VIcon(QStringLiteral("error_outline"), 18, VColor::err), 0, Qt::AlignTop);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    er->addWidget(m_errorLabel, 1);
    col->addWidget(m_errorBar);
    col->addSpacing(6);

    m_review = new ReviewCard;
    connect(m_review, &ReviewCard::approveRequested, this, [this](AiProposalPtr d) { runLogged(approve(d)); });
    connect(m_review, &ReviewCard::discardRequested, this, [this](AiProposalPtr d) { discard(d); });
    connect(m_review, &ReviewCard::approveAllRequested, this, [this] { runLogged(approveAll()); });
    col->addWidget(m_review);
    col->addSpacing(8);

    m_chips = new AttachmentsStrip;
    connect(m_chips, &AttachmentsStrip::removeRequested, this, &AssistantScreen::removeAttachment);
    col->addWidget(m_chips);

    m_lockNote = vLabel(kAnsweredElsewhere, TextRole::muted);
    m_lockNote->setObjectName(QStringLiteral("answeredElsewhere"));
    m_lockNote->setWordWrap(true);
    m_lockNote->hide();
    col->addWidget(m_lockNote);
    col->addSpacing(4);

    m_composer = new AssistantComposer;
    connect(m_composer, &AssistantComposer::sendRequested, this, [this] { runLogged(send()); });
    connect(m_composer, &AssistantComposer::attachRequested, this, [this] { runLogged(attach()); });
    col->addWidget(m_composer);
    return body;
}

std::optional<qint64> AssistantScreen::chatId() const { return m_chat ? m_chat->chatId : std::nullopt; }

AssistantSession *AssistantScreen::session() const { return m_chat ? m_chat->session.get() : nullptr; }

QWidget *AssistantScreen::currentBody() const { return m_bodies->currentWidget(); }

bool AssistantScreen::hasPendingDrafts() const { return m_chat && !m_chat->session->pending().isEmpty(); }

std::shared_ptr<AssistantScreen::Chat> AssistantScreen::freshChat(QList<AiMessage> prior)
{
    auto chat = std::make_shared<Chat>();
    chat->stored = prior.size();
    chat->session =
        std::make_shared<AssistantSession>(std::shared_ptr<AiProvider>(m_settings->build()), std::move(prior));
    // The progress label of the chat on screen follows its session.
    std::weak_ptr<Chat> weak = chat;
    connect(chat->session.get(), &AssistantSession::statusChanged, this, [this, weak](const QString &status) {
        if (auto c = weak.lock(); c && c == m_chat && c->busy)
            m_model->setThinking(true, status);
    });
    return chat;
}

QList<std::shared_ptr<AssistantScreen::Chat>> AssistantScreen::liveChats() const
{
    QList<std::shared_ptr<Chat>> out = m_running;
    if (m_chat && !out.contains(m_chat))
        out.prepend(m_chat);
    return out;
}

void AssistantScreen::setChat(std::shared_ptr<Chat> chat)
{
    m_chat = std::move(chat);
    showChat(false);
}

void AssistantScreen::setError(const QString &text)
{
    if (m_chat)
        m_chat->error = text;
}

// ---- start ----

void AssistantScreen::apply(AssistantLoad load)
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
        showChat(false);
    } else if (m_showHistory) {
        m_history->setChats(m_chats, chatId(), Clock::current());
    }
    refresh();
}

QCoro::Task<> AssistantScreen::reloadSettings()
{
    // One load at a time; changes that come while it runs are read by one more load.
    if (m_settingsLoading) {
        m_settingsAgain = true;
        co_return;
    }
    QPointer<AssistantScreen> self(this);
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

void AssistantScreen::applySettings(const AiSettings &settings)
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
    refresh();
}

void AssistantScreen::takePrefill()
{
    const QVariant v = assistantPrefill().value();
    if (v.isNull() || v.toString().isEmpty())
        return;
    // Cleared first, so only the first screen that reads a question takes it.
    assistantPrefill().set(QVariant());
    m_composer->setText(v.toString());
    QPointer<AssistantScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_composer->input()->setFocus(Qt::OtherFocusReason);
    });
}

// ---- showing ----

void AssistantScreen::refresh()
{
    if (m_loading)
        m_bodies->setCurrentWidget(m_loadingView);
    else if (m_showHistory)
        m_bodies->setCurrentWidget(m_history);
    else if (!configured())
        m_bodies->setCurrentWidget(m_notConfigured);
    else
        m_bodies->setCurrentWidget(m_chatBody);

    if (m_settings && !vMobile(this)) {
        m_pill->setText(providerLabel(m_settings->provider));
        m_pill->setStyleSheet(QStringLiteral("QLabel#providerPill { color: %1; background: %2; border: 1px solid %3; "
                                             "border-radius: 10px; padding: 2px 10px; }")
                                  .arg(cssColor(Vexo::purpleHi), cssColor(withAlphaF(Vexo::purpleHi, 0.12)),
                                       cssColor(withAlphaF(Vexo::purpleHi, 0.35))));
        m_pill->show();
    } else {
        m_pill->hide();
    }
    m_historyButton->setIcon(m_showHistory ? glyphIcon(QStringLiteral("chat_bubble_outline"), VColor::purpleHi)
                                           : glyphIcon(QStringLiteral("history"), VColor::muted));
    m_historyButton->setToolTip(m_showHistory ? QStringLiteral("Back to the chat") : QStringLiteral("Chat history"));
    m_historyButton->setAccessibleName(m_historyButton->toolTip());

    const bool anyShown = m_model->messageRows() > 0;
    m_chatStack->setCurrentWidget(anyShown || busy() ? static_cast<QWidget *>(m_transcript) : m_emptyChat);
    const QString error = errorText();
    m_errorBar->setVisible(!error.isEmpty());
    m_errorLabel->setText(error);
    m_errorBar->setStyleSheet(QStringLiteral("QFrame#errorBar { background: %1; border-radius: 10px; } "
                                             "QLabel#errorText { color: %2; background: transparent; }")
                                  .arg(cssColor(withAlphaF(Vexo::err, 0.12)), cssColor(Vexo::err)));
    m_composer->setBusy(busy());
    m_composer->setLocked(readOnly());
    m_lockNote->setVisible(readOnly());
    m_composer->setReading(m_reading);
    m_chips->setChips(m_attached, m_reading);
    refreshDrafts();
}

void AssistantScreen::refreshDrafts()
{
    m_review->setWriting(writing());
    m_review->setDrafts(m_chat ? m_chat->session->pending() : QList<AiProposalPtr>());
}

void AssistantScreen::syncTranscript(bool animate)
{
    if (!m_chat)
        return;
    const QList<AiMessage> &history = m_chat->session->history();
    m_model->sync(history, turnAnswers(history, m_chat->busy), animate);
    // Only a chat whose own answer runs shows the thinking row.
    m_model->setThinking(m_chat->busy, m_chat->session->status());
}

void AssistantScreen::showChat(bool animate)
{
    m_revealTimer.stop();
    m_model->reset();
    syncTranscript(animate);
}

void AssistantScreen::toBottom()
{
    QPointer<AssistantScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_chatStack->currentWidget() == self->m_transcript)
            self->m_transcript->toBottom();
    });
}

void AssistantScreen::say(const QString &text) { showSnack(this, text, 2000); }

void AssistantScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layout()->setContentsMargins(vPad(this));
    refresh();
}

// ---- sending ----

QCoro::Task<> AssistantScreen::send()
{
    const QString text = m_composer->text().trimmed();
    QList<DocExtract> usable;
    for (const DocExtract &e : m_attached) {
        if (e.ok())
            usable << e;
    }
    if ((text.isEmpty() && usable.isEmpty()) || !configured() || m_chat->busy || m_chat->readOnly)
        co_return;
    const QString message = DocText::compose(text.isEmpty() ? kAttachedOnly : text, usable);
    QPointer<AssistantScreen> self(this);
    const std::shared_ptr<Chat> chat = m_chat;
    const AiSettings settings = *m_settings;
    chat->busy = true;
    chat->error.clear();
    m_composer->setText(QString());
    m_attached.clear();
    m_running << chat;
    ++s_turns;
    // One writer per chat: other screens show it read-only until this answer is stored.
    const std::optional<qint64> claimed = chat->chatId;
    if (claimed)
        ChatActivity::instance().begin(*claimed, chat.get());

    // The question is in the history from the start of the call.
    QCoro::Task<QString> turn = chat->session->send(message);
    syncTranscript(true);
    refresh();
    toBottom();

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
    if (chat == m_chat) {
        const QList<AiMessage> &history = chat->session->history();
        const qsizetype last = history.size() - 1;
        qint64 reveal = -1;
        if (turnAnswers(history, false).contains(last))
            reveal = -2 - last;
        else if (last >= 0 && history.last().role() == AiRole::assistant)
            reveal = last;
        m_model->setRevealKey(reveal);
        syncTranscript(true);
    }
    m_revealTimer.start();
    refresh();
    toBottom();
    emit turnEnded();
}

QCoro::Task<> AssistantScreen::persist(QPointer<AssistantScreen> self, std::shared_ptr<Chat> chat, AiSettings settings)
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
                self->m_history->setChats(self->m_chats, self->chatId(), Clock::current());
        }
    } catch (const std::exception &) {
        // the conversation goes on in memory; the list stays as it was
    }
}

// ---- one writer per chat ----

void AssistantScreen::onActivity(qint64 id)
{
    if (!m_chat || m_chat->chatId != id)
        return;
    const void *owner = ChatActivity::instance().answering(id);
    if (owner == m_chat.get())
        return;
    if (owner) {
        m_chat->readOnly = true;
        refresh();
    } else if (m_chat->readOnly) {
        runLogged(catchUp(m_chat));
    }
}

QCoro::Task<> AssistantScreen::catchUp(std::shared_ptr<Chat> chat)
{
    QPointer<AssistantScreen> self(this);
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
    if (chat == m_chat) {
        syncTranscript(true);
        refresh();
        toBottom();
    }
}

void AssistantScreen::onDeleted(qint64 id)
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
    refresh();
    // Last: a cancelled answer may end at once, inside this call.
    for (const std::shared_ptr<Chat> &c : stopping)
        c->session->cancel();
}

// ---- history ----

QCoro::Task<> AssistantScreen::toggleHistory()
{
    QPointer<AssistantScreen> self(this);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (!self)
        co_return;
    m_chats = chats;
    m_showHistory = !m_showHistory;
    if (m_showHistory)
        m_history->setChats(m_chats, chatId(), Clock::current());
    refresh();
    if (!m_showHistory)
        toBottom();
}

QCoro::Task<> AssistantScreen::openChat(ChatSummary row)
{
    if (!m_settings || !m_settings->ready())
        co_return;
    QPointer<AssistantScreen> self(this);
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
    refresh();
    if (previous && *previous != row.id)
        co_await ChatStore::deleteIfEmpty(*previous);
    if (self)
        toBottom();
}

QCoro::Task<> AssistantScreen::newChat()
{
    QPointer<AssistantScreen> self(this);
    const std::optional<qint64> previous = chatId();
    m_showHistory = false;
    m_composer->setText(QString());
    if (m_settings && m_settings->ready())
        setChat(freshChat());
    refresh();
    if (previous)
        co_await ChatStore::deleteIfEmpty(*previous);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (self)
        m_chats = chats;
}

QCoro::Task<> AssistantScreen::deleteChat(ChatSummary row)
{
    QPointer<AssistantScreen> self(this);
    const QString what = row.title.isEmpty() ? QStringLiteral("This conversation")
                                             : QStringLiteral("\u201c") + row.title + QStringLiteral("\u201d");
    const bool yes = co_await askConfirm(this, QStringLiteral("Delete this chat?"), what, QStringLiteral("Delete"));
    if (!yes || !self)
        co_return;
    // Every screen hears of it: an answer running in the chat stops, a screen showing it starts
    // a new chat.
    co_await ChatStore::deleteChat(row.id);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (!self)
        co_return;
    m_chats = chats;
    m_history->setChats(m_chats, chatId(), Clock::current());
    refresh();
}

// ---- drafts ----

QCoro::Task<> AssistantScreen::approve(AiProposalPtr draft)
{
    QPointer<AssistantScreen> self(this);
    ++m_writing;
    refreshDrafts();
    QString failure;
    try {
        co_await draft->apply();
    } catch (const std::exception &) {
        failure = draft->failure();
    }
    if (!self)
        co_return;
    --m_writing;
    refreshDrafts();
    say(failure.isEmpty() ? QStringLiteral("Saved: ") + draft->summary() : failure);
}

QCoro::Task<> AssistantScreen::approveAll()
{
    QPointer<AssistantScreen> self(this);
    const QList<AiProposalPtr> taken = m_chat ? m_chat->session->pending() : QList<AiProposalPtr>();
    ++m_writing;
    refreshDrafts();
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
    refreshDrafts();
    say(approveAllText(saved, failed, failure));
}

void AssistantScreen::discard(const AiProposalPtr &draft)
{
    draft->discard();
    refreshDrafts();
}

// ---- attachments ----

QCoro::Task<> AssistantScreen::attach()
{
    if (busy() || m_reading)
        co_return;
    const QStringList paths = pickFiles ? pickFiles(this) : systemPicker(this);
    if (paths.isEmpty())
        co_return;
    QPointer<AssistantScreen> self(this);
    m_reading = true;
    refresh();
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
    if (!failure.isEmpty())
        setError(failure);
    refresh();
}

void AssistantScreen::removeAttachment(int index)
{
    if (index < 0 || index >= m_attached.size())
        return;
    m_attached.removeAt(index);
    refresh();
}

} // namespace vexo
