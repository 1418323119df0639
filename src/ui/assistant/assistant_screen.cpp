#include "ui/assistant/assistant_screen.h"

#include "core/clock.h"
#include "core/navigation.h"
#include "services/error_log.h"
#include "ui/assistant/assistant_text.h"
#include "ui/assistant/attachments_strip.h"
#include "ui/assistant/chat_history_list.h"
#include "ui/assistant/composer.h"
#include "ui/assistant/message_views.h"
#include "ui/assistant/review_card.h"
#include "ui/assistant/transcript_model.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

const LoaderRegistrationOf kAssistant("assistant", &assistantLoader);

QStringList systemPicker(QWidget *parent)
{
    QStringList patterns;
    for (const QString &ext : DocText::extensions())
        patterns << QStringLiteral("*.") + ext;
    return pickFor(parent, [&](QWidget *owner) {
        return QFileDialog::getOpenFileNames(owner, QStringLiteral("Attach documents"), QString(),
                                             QStringLiteral("Documents (%1)").arg(patterns.join(QLatin1Char(' '))));
    });
}

} // namespace

AssistantScreen::AssistantScreen(QWidget *parent) : QWidget(parent), m_state(new AssistantState(this))
{
    setObjectName(QStringLiteral("assistantScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(vPad(this));
    col->setSpacing(10);
    col->addWidget(buildHeader());

    m_bodies = new QStackedWidget;
    m_loadingView = new QWidget;
    auto *lv = new QVBoxLayout(m_loadingView);
    lv->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_loadingView);

    m_history = new ChatHistoryList;
    connect(m_history, &ChatHistoryList::openRequested, this, [this](ChatSummary c) { runLogged(openChat(c)); });
    connect(m_history, &ChatHistoryList::deleteRequested, this, [this](ChatSummary c) { runLogged(deleteChat(c)); });
    m_bodies->addWidget(m_history);

    m_chatBody = buildChatBody();
    m_bodies->addWidget(m_chatBody);
    col->addWidget(m_bodies, 1);

    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(kRevealClearMs);
    connect(&m_revealTimer, &QTimer::timeout, this, [this] { m_model->setRevealKey(-1); });

    connect(m_state, &AssistantState::changed, this, &AssistantScreen::refresh);
    connect(m_state, &AssistantState::chatShown, this, [this] { showChat(false); });
    connect(m_state, &AssistantState::transcriptGrew, this, [this] {
        syncTranscript(true);
        refresh();
        toBottom();
    });
    connect(m_state, &AssistantState::thinking, this,
            [this](const QString &status) { m_model->setThinking(true, status); });
    connect(m_state, &AssistantState::chatsChanged, this, [this] {
        if (m_state->showingHistory())
            m_history->setChats(m_state->chats(), m_state->chatId(), Clock::current());
    });
    connect(m_state, &AssistantState::draftsChanged, this, &AssistantScreen::refreshDrafts);
    connect(m_state, &AssistantState::questionTaken, this, [this] { m_composer->setText(QString()); });
    connect(m_state, &AssistantState::answerEnded, this, &AssistantScreen::onAnswerEnded);
    connect(m_state, &AssistantState::said, this, [this](const QString &text) { showSnack(this, text, 2000); });

    connect(&assistantPrefill(), &ObservableValue::valueChanged, this, [this] { takePrefill(); });
    onTheme(this, [this] { refresh(); });
    refresh();
    m_binding = bindScreen(this, kAssistant.make(), [this](AssistantLoad l) { m_state->apply(std::move(l)); },
                           {QString(), QStringLiteral("Couldn't read your chats"),
                            [this](const QString &text) { showSnack(this, text); }});
    connect(m_binding, &ScreenBinding::loadFinished, m_state, &AssistantState::firstLoadEnded);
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
    connect(m_review, &ReviewCard::approveRequested, this, [this](AiProposalPtr d) { runLogged(m_state->approve(d)); });
    connect(m_review, &ReviewCard::discardRequested, this, [this](AiProposalPtr d) { m_state->discard(d); });
    connect(m_review, &ReviewCard::approveAllRequested, this, [this] { runLogged(m_state->approveAll()); });
    col->addWidget(m_review);
    col->addSpacing(8);

    m_chips = new AttachmentsStrip;
    connect(m_chips, &AttachmentsStrip::removeRequested, m_state, &AssistantState::removeAttachment);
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

QWidget *AssistantScreen::currentBody() const { return m_bodies->currentWidget(); }

// Made when first shown: most openings never show it, and the stack measured its wrapped text
// with every layout of the screen.
QWidget *AssistantScreen::notConfiguredView()
{
    if (!m_notConfigured) {
        m_notConfigured = buildCentred(QStringLiteral("auto_awesome"), kNotConfiguredTitle, kNotConfiguredBody, 56);
        m_notConfigured->setObjectName(QStringLiteral("notConfigured"));
        m_bodies->addWidget(m_notConfigured);
    }
    return m_notConfigured;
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
    if (!m_state->loaded())
        m_bodies->setCurrentWidget(m_loadingView);
    else if (m_state->showingHistory())
        m_bodies->setCurrentWidget(m_history);
    else if (!m_state->configured())
        m_bodies->setCurrentWidget(notConfiguredView());
    else
        m_bodies->setCurrentWidget(m_chatBody);

    if (const auto &settings = m_state->settings(); settings && !vMobile(this)) {
        m_pill->setText(providerLabel(settings->provider));
        setSheet(m_pill, QStringLiteral("QLabel#providerPill { color: %1; background: %2; border: 1px solid %3; "
                                        "border-radius: 10px; padding: 2px 10px; }")
                             .arg(cssColor(Vexo::purpleHi), cssColor(withAlphaF(Vexo::purpleHi, 0.12)),
                                  cssColor(withAlphaF(Vexo::purpleHi, 0.35))));
        m_pill->show();
    } else {
        m_pill->hide();
    }
    m_historyButton->setIcon(m_state->showingHistory()
                                 ? glyphIcon(QStringLiteral("chat_bubble_outline"), VColor::purpleHi)
                                 : glyphIcon(QStringLiteral("history"), VColor::muted));
    m_historyButton->setToolTip(m_state->showingHistory() ? QStringLiteral("Back to the chat")
                                                          : QStringLiteral("Chat history"));
    m_historyButton->setAccessibleName(m_historyButton->toolTip());

    const bool anyShown = m_model->messageRows() > 0;
    m_chatStack->setCurrentWidget(anyShown || m_state->busy() ? static_cast<QWidget *>(m_transcript) : m_emptyChat);
    const QString error = m_state->errorText();
    m_errorBar->setVisible(!error.isEmpty());
    m_errorLabel->setText(error);
    setSheet(m_errorBar, QStringLiteral("QFrame#errorBar { background: %1; border-radius: 10px; } "
                                        "QLabel#errorText { color: %2; background: transparent; }")
                             .arg(cssColor(withAlphaF(Vexo::err, 0.12)), cssColor(Vexo::err)));
    m_composer->setBusy(m_state->busy());
    m_composer->setLocked(m_state->readOnly());
    m_lockNote->setVisible(m_state->readOnly());
    m_composer->setReading(m_state->reading());
    m_chips->setChips(m_state->attached(), m_state->reading());
    refreshDrafts();
}

void AssistantScreen::refreshDrafts()
{
    m_review->setWriting(m_state->writing());
    m_review->setDrafts(m_state->session() ? m_state->session()->pending() : QList<AiProposalPtr>());
}

void AssistantScreen::syncTranscript(bool animate)
{
    const AssistantSession *session = m_state->session();
    if (!session)
        return;
    const QList<AiMessage> &history = session->history();
    m_model->sync(history, turnAnswers(history, m_state->busy()), animate);
    // Only a chat whose own answer runs shows the thinking row.
    m_model->setThinking(m_state->busy(), session->status());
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

void AssistantScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layout()->setContentsMargins(vPad(this));
    refresh();
}

// ---- actions ----

QCoro::Task<> AssistantScreen::send() { return m_state->send(m_composer->text()); }

void AssistantScreen::onAnswerEnded(bool current)
{
    if (current) {
        const QList<AiMessage> &history = m_state->session()->history();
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

QCoro::Task<> AssistantScreen::attach()
{
    if (m_state->busy() || m_state->reading())
        co_return;
    const QStringList paths = pickFiles ? pickFiles(this) : systemPicker(this);
    if (paths.isEmpty())
        co_return;
    co_await m_state->attach(paths);
}

QCoro::Task<> AssistantScreen::toggleHistory()
{
    QPointer<AssistantScreen> self(this);
    co_await m_state->toggleHistory();
    if (self && !m_state->showingHistory())
        toBottom();
}

QCoro::Task<> AssistantScreen::openChat(ChatSummary row)
{
    QPointer<AssistantScreen> self(this);
    co_await m_state->openChat(row);
    if (self)
        toBottom();
}

QCoro::Task<> AssistantScreen::newChat()
{
    m_composer->setText(QString());
    return m_state->newChat();
}

QCoro::Task<> AssistantScreen::deleteChat(ChatSummary row)
{
    QPointer<AssistantScreen> self(this);
    const QString what = row.title.isEmpty() ? QStringLiteral("This conversation")
                                             : QStringLiteral("\u201c") + row.title + QStringLiteral("\u201d");
    const bool yes = co_await askConfirm(this, QStringLiteral("Delete this chat?"), what, QStringLiteral("Delete"));
    if (!yes || !self)
        co_return;
    co_await m_state->deleteChat(row);
}

} // namespace vexo
