#include "ui/assistant/assistant_screen.h"

#include "ai/portal_writes.h"
#include "core/clock.h"
#include "core/navigation.h"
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
    onTheme(this, [this] { refresh(); });
    refresh();
    m_binding = bindScreen(this, assistantLoader(), [this](AssistantLoad l) { apply(std::move(l)); },
                           {QString(), QStringLiteral("Couldn't read your chats"),
                            [this](const QString &text) { showSnack(this, text); }});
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

    m_composer = new AssistantComposer;
    connect(m_composer, &AssistantComposer::sendRequested, this, [this] { runLogged(send()); });
    connect(m_composer, &AssistantComposer::attachRequested, this, [this] { runLogged(attach()); });
    col->addWidget(m_composer);
    return body;
}

std::optional<qint64> AssistantScreen::chatId() const { return m_chat ? m_chat->chatId : std::nullopt; }

AssistantSession *AssistantScreen::session() const { return m_chat ? m_chat->session.get() : nullptr; }

QWidget *AssistantScreen::currentBody() const { return m_bodies->currentWidget(); }

std::shared_ptr<AssistantScreen::Chat> AssistantScreen::freshChat(QList<AiMessage> prior)
{
    auto chat = std::make_shared<Chat>();
    chat->session =
        std::make_shared<AssistantSession>(std::shared_ptr<AiProvider>(m_settings->build()), std::move(prior));
    // The progress label of the chat on screen follows its session.
    std::weak_ptr<Chat> weak = chat;
    connect(chat->session.get(), &AssistantSession::statusChanged, this, [this, weak](const QString &status) {
        if (auto c = weak.lock(); c && c == m_chat && m_busy)
            m_model->setThinking(true, status);
    });
    return chat;
}

// ---- start ----

void AssistantScreen::apply(AssistantLoad load)
{
    const bool first = m_loading;
    m_settings = load.settings;
    m_chats = load.chats;
    // A chat under way keeps its session; one starts once the settings are complete.
    if (!m_chat && m_settings->ready())
        m_chat = freshChat();
    m_loading = false;
    if (first)
        showChat(false);
    else if (m_showHistory)
        m_history->setChats(m_chats, chatId(), Clock::current());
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
    else if (!m_chat)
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
    m_chatStack->setCurrentWidget(anyShown || m_busy ? static_cast<QWidget *>(m_transcript) : m_emptyChat);
    m_errorBar->setVisible(!m_error.isEmpty());
    m_errorLabel->setText(m_error);
    m_errorBar->setStyleSheet(QStringLiteral("QFrame#errorBar { background: %1; border-radius: 10px; } "
                                             "QLabel#errorText { color: %2; background: transparent; }")
                                  .arg(cssColor(withAlphaF(Vexo::err, 0.12)), cssColor(Vexo::err)));
    m_composer->setBusy(m_busy);
    m_composer->setReading(m_reading);
    m_chips->setChips(m_attached, m_reading);
    refreshDrafts();
}

void AssistantScreen::refreshDrafts()
{
    m_review->setDrafts(m_chat ? m_chat->session->pending() : QList<AiProposalPtr>());
}

void AssistantScreen::syncTranscript(bool animate)
{
    if (!m_chat)
        return;
    m_model->sync(m_chat->session->history(), m_chat->answers, animate);
    m_model->setThinking(m_busy, m_chat->session->status());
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
    if ((text.isEmpty() && usable.isEmpty()) || !m_chat || m_busy)
        co_return;
    const QString message = DocText::compose(text.isEmpty() ? kAttachedOnly : text, usable);
    QPointer<AssistantScreen> self(this);
    const std::shared_ptr<Chat> chat = m_chat;
    const AiSettings settings = *m_settings;
    m_busy = true;
    m_error.clear();
    m_composer->setText(QString());
    m_attached.clear();
    ++s_turns;

    // The question is in the history from the start of the call.
    QCoro::Task<QString> turn = chat->session->send(message);
    syncTranscript(true);
    refresh();
    toBottom();

    QString reply;
    bool answered = false;
    try {
        reply = co_await std::move(turn);
        answered = true;
    } catch (const AiException &e) {
        if (self)
            self->m_error = e.message();
    } catch (const std::exception &e) {
        if (self)
            self->m_error = QStringLiteral("Something went wrong: ") + QString::fromUtf8(e.what());
    }
    const QList<AiMessage> &history = chat->session->history();
    // An answer whose text came in an earlier step, with tool calls, while its last step had no
    // text: shown as the reply after the turn's last message.
    if (answered && !history.isEmpty() && history.last().role() == AiRole::assistant &&
        !isShownMessage(history.last()) && !reply.trimmed().isEmpty())
        chat->answers.insert(history.size() - 1, reply);

    co_await persist(chat, settings);
    --s_turns;
    if (!self)
        co_return;
    m_busy = false;
    qint64 reveal = -1;
    if (chat == m_chat && !history.isEmpty() && history.last().role() == AiRole::assistant) {
        const qsizetype last = history.size() - 1;
        reveal = chat->answers.contains(last) ? -2 - last : last;
    }
    if (chat == m_chat) {
        m_model->setRevealKey(reveal);
        syncTranscript(true);
    }
    m_revealTimer.start();
    refresh();
    toBottom();
    emit turnEnded();
}

QCoro::Task<> AssistantScreen::persist(std::shared_ptr<Chat> chat, AiSettings settings)
{
    if (chat->session->history().isEmpty())
        co_return;
    QPointer<AssistantScreen> self(this);
    try {
        if (!chat->chatId)
            chat->chatId = co_await ChatStore::create(settings.model(), settings.provider);
        co_await ChatStore::save(*chat->chatId, chat->session->history());
        QList<ChatSummary> chats = co_await ChatStore::list();
        if (self) {
            m_chats = chats;
            if (m_showHistory)
                m_history->setChats(m_chats, chatId(), Clock::current());
        }
    } catch (const std::exception &) {
        // the conversation goes on in memory; the list stays as it was
    }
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
    QList<AiMessage> messages = co_await ChatStore::messages(row.id);
    if (!self)
        co_return;
    const std::optional<qint64> previous = chatId();
    m_chat = freshChat(std::move(messages));
    m_chat->chatId = row.id;
    m_showHistory = false;
    m_error.clear();
    showChat(false);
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
    m_error.clear();
    m_composer->setText(QString());
    if (m_settings && m_settings->ready()) {
        m_chat = freshChat();
        showChat(false);
    }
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
    const QString what =
        row.title.isEmpty() ? QStringLiteral("This conversation") : QStringLiteral("\u201c%1\u201d").arg(row.title);
    const bool yes = co_await askConfirm(this, QStringLiteral("Delete this chat?"), what, QStringLiteral("Delete"));
    if (!yes || !self)
        co_return;
    co_await ChatStore::deleteChat(row.id);
    QList<ChatSummary> chats = co_await ChatStore::list();
    if (!self)
        co_return;
    m_chats = chats;
    if (chatId() == row.id) {
        if (m_settings && m_settings->ready()) {
            m_chat = freshChat();
            showChat(false);
        }
    }
    m_history->setChats(m_chats, chatId(), Clock::current());
    refresh();
}

// ---- drafts ----

QCoro::Task<> AssistantScreen::approve(AiProposalPtr draft)
{
    QPointer<AssistantScreen> self(this);
    QString failure;
    try {
        co_await draft->apply();
    } catch (const PortalWriteError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QStringLiteral("Couldn't save it: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    refreshDrafts();
    say(failure.isEmpty() ? QStringLiteral("Saved: ") + draft->summary() : failure);
}

QCoro::Task<> AssistantScreen::approveAll()
{
    QPointer<AssistantScreen> self(this);
    const QList<AiProposalPtr> taken = m_chat ? m_chat->session->pending() : QList<AiProposalPtr>();
    QString failure;
    for (const AiProposalPtr &draft : taken) {
        // One write after another, in the order the drafts were made; a failure stops the rest.
        try {
            co_await draft->apply();
        } catch (const PortalWriteError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QStringLiteral("Couldn't save it: ") + QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            break;
    }
    if (!self)
        co_return;
    refreshDrafts();
    say(failure.isEmpty() ? savedItemsText(taken.size()) : failure);
}

void AssistantScreen::discard(const AiProposalPtr &draft)
{
    draft->discard();
    refreshDrafts();
}

// ---- attachments ----

QCoro::Task<> AssistantScreen::attach()
{
    if (m_busy || m_reading)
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
        m_error = failure;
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
