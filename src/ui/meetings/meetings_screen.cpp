/*
 * Builds the meetings section and ties it to its state object. Buttons, list picks and detail
 * actions call into MeetingsState, and its `changed` signal leads back to apply(), which derives
 * the page, the labels, the list and the detail from the state. Loads come through the screen
 * binding, which hands both results and failures to the state. Renaming and deleting ask in a
 * dialog first.
 */
#include "ui/meetings/meetings_screen.h"

#include "core/count_text.h"
#include "core/tables.h"
#include "services/error_log.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/vexo_modal.h"
#include "ui/meetings/meeting_detail.h"
#include "ui/meetings/meeting_list.h"
#include "ui/meetings/meetings_empty.h"
#include "ui/meetings/meetings_state.h"
#include "ui/meetings/record_controls.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Alone, it shows the meeting it is given.
const LoaderRegistrationOf kMeetings("meetings", // lint: not a table (the section's name)
                                     &meetingsLoader, [](const LoaderAlone &a) {
                                         // The id is taken once, when this loader is built; the
                                         // screen's own loader below asks for the selection
                                         // through a callback instead.
                                         return meetingsLoader(
                                             [meeting = a.shownRow(table::kMeetings)] { return meeting; });
                                     });

} // namespace

MeetingsScreen::MeetingsScreen(QWidget *parent) : MeetingsScreen(makeMicRecorder(), parent) {}

MeetingsScreen::MeetingsScreen(std::unique_ptr<AudioRecorder> recorder, QWidget *parent)
    : QWidget(parent), m_state(new MeetingsState(std::move(recorder), this))
{
    setObjectName(QStringLiteral("meetingsScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(vPad(this));
    page->setSpacing(16);

    auto *titles = new QWidget;
    auto *trow = new QHBoxLayout(titles);
    trow->setContentsMargins(0, 0, 0, 0);
    trow->setSpacing(10);
    auto *title = vLabel(QStringLiteral("Meetings"), TextRole::headlineMedium);
    title->setFont(vFont(26, QFont::ExtraBold, true));
    m_count = vLabel(QString(), TextRole::muted);
    m_count->setObjectName(QStringLiteral("meetingsCount"));
    m_count->setFont(vFont(12.5));
    trow->addWidget(title, 0, Qt::AlignBaseline);
    trow->addWidget(m_count, 0, Qt::AlignBaseline);
    m_controls = new RecordControls;
    page->addWidget(vHeader({titles, vSpacer(), m_controls}));

    m_body = new QStackedWidget;
    m_loading = vLabel(QStringLiteral("Loading meetings…"), TextRole::muted);
    m_loading->setAlignment(Qt::AlignCenter);
    m_failed = vLabel(QString(), TextRole::muted);
    m_failed->setObjectName(QStringLiteral("meetingsFailed"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setWordWrap(true);
    m_empty = new MeetingsEmpty;
    m_split = new QWidget;
    auto *split = new QHBoxLayout(m_split);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(kGap);
    m_list = new MeetingListView;
    m_detail = new MeetingDetail;
    split->addWidget(m_list, 1);
    split->addWidget(m_detail, 1);
    // Added in the order of enum Page, because page() and apply() cast between the enum and the
    // stack's index. A new page needs the same position in both.
    for (QWidget *w : {static_cast<QWidget *>(m_loading), static_cast<QWidget *>(m_failed),
                       static_cast<QWidget *>(m_empty), m_split})
        m_body->addWidget(w);
    page->addWidget(m_body, 1);

    connect(m_state, &MeetingsState::changed, this, &MeetingsScreen::apply);
    connect(m_state, &MeetingsState::said, this, [this](const QString &text) { showSnack(this, text); });
    connect(m_controls, &RecordControls::recordAsked, this, [this] { runLogged(m_state->startRecording()); });
    connect(m_controls, &RecordControls::pauseAsked, this, [this] { runLogged(m_state->togglePause()); });
    // The argument decides what becomes of the audio: true stores it as a meeting and transcribes
    // it, false deletes the file.
    connect(m_controls, &RecordControls::stopAsked, this, [this] { runLogged(m_state->stopRecording(true)); });
    connect(m_controls, &RecordControls::discardAsked, this, [this] { runLogged(m_state->stopRecording(false)); });
    connect(m_list, &MeetingListView::picked, this, [this](qint64 id) { m_state->select(id); });
    connect(m_detail, &MeetingDetail::renameAsked, this, [this](qint64 id) { runLogged(renameFlow(id)); });
    connect(m_detail, &MeetingDetail::deleteAsked, this, [this](qint64 id) { runLogged(deleteFlow(id)); });
    connect(m_detail, &MeetingDetail::draftAsked, this, [this](qint64 id) { runLogged(m_state->toAssistant(id)); });
    connect(m_detail, &MeetingDetail::projectPicked, this,
            [this](qint64 id, std::optional<qint64> project) { runLogged(m_state->setProject(id, project)); });
    // The fully read meeting is preferred; while it is still being read, the one from the list row
    // stands in. Both are checked against the id, so a request for a meeting that is no longer
    // selected does nothing.
    connect(m_detail, &MeetingDetail::transcribeAsked, this, [this](qint64 id) {
        if (m_state->detail() && m_state->detail()->id == id)
            runLogged(m_state->transcribe(*m_state->detail()));
        else if (const MeetingListRow *row = m_state->selectedRow(); row && row->meeting.id == id)
            runLogged(m_state->transcribe(row->meeting));
    });

    // The failure handler leaves its argument aside and passes on the text that the binding itself
    // holds.
    m_binding = bindScreen(this, kMeetings.make([this] { return m_state->selectedId(); }),
                           [this](MeetingsLoad l) { m_state->applyLoad(std::move(l)); },
                           {QString(), QStringLiteral("Could not read the meetings"),
                            [this](const QString &) { m_state->loadFailed(m_binding->failure()); }});
    // The binding brings changes in from here on, so rename(), setProject() and remove() skip
    // their own reload. The call to apply() then draws the state without waiting for a first
    // signal.
    m_state->setReloadedByStore(true);
    apply();
}

MeetingsScreen::~MeetingsScreen() = default;

MeetingsScreen::Page MeetingsScreen::page() const { return Page(m_body->currentIndex()); }

// Keeps no memory of what it drew before, so it can be called after any change. While a recording
// runs, every tick of its clock comes through here as well, list and detail included.
void MeetingsScreen::apply()
{
    const MeetingsState &s = *m_state;
    const auto &rows = s.snapshot().meetings;
    m_count->setText(rows.isEmpty() ? QString() : groupedCount(rows.size()) + QStringLiteral(" recorded"));
    m_count->setVisible(!rows.isEmpty());
    m_controls->setState(s.recording(), s.paused(), s.elapsed());

    // A failed reload does not take back an earlier success, so the rows already read stay on
    // screen; the failed page is for a section that has not loaded yet.
    if (!s.loaded()) {
        const bool failed = !s.loadError().isEmpty();
        m_failed->setText(QStringLiteral("Could not read the meetings: ") + s.loadError());
        m_body->setCurrentIndex(int(failed ? Page::failed : Page::loading));
        return;
    }
    if (rows.isEmpty()) {
        m_body->setCurrentIndex(int(Page::empty));
        return;
    }
    m_body->setCurrentIndex(int(Page::list));
    m_list->showRows(rows, s.transcribing(), s.selectedId());
    const MeetingListRow *row = s.selectedRow();
    const bool alone = m_mobile || !row;
    // setFixedWidth() pins the minimum and the maximum alike, so giving the list its free width
    // back means releasing both.
    if (alone) {
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_list->setFixedWidth(kListWidth);
    }
    m_detail->setVisible(!alone);
    // s.detail() can still be empty, since select() signals before the full read is done; the
    // row's meeting is passed along for that time. The id can be dereferenced because
    // selectedRow() matched it against a selection that has a value.
    if (!alone)
        m_detail->showMeeting(row->meeting, s.detail(), row->transcribed, s.snapshot().projects,
                              s.isTranscribing(*row->meeting.id));
}

void MeetingsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const bool mobile = vMobile(this);
    // Acts only when the narrow state flips, so dragging the window's edge does not redraw the
    // whole state at every step.
    if (mobile != m_mobile) {
        m_mobile = mobile;
        layout()->setContentsMargins(vPad(this));
        apply();
    }
}

QCoro::Task<> MeetingsScreen::renameFlow(qint64 id)
{
    // Stays empty if neither the detail nor the selected row is the meeting asked for.
    QString typed;
    if (m_state->detail() && m_state->detail()->id == id)
        typed = m_state->detail()->title;
    else if (const MeetingListRow *row = m_state->selectedRow(); row && row->meeting.id == id)
        typed = row->meeting.title;
    TextPromptSetup setup;
    setup.title = QStringLiteral("Rename meeting");
    setup.label = QStringLiteral("Title");
    setup.text = typed;
    setup.failure = QStringLiteral("Could not rename the meeting");
    setup.name = QStringLiteral("renameMeeting");
    // The state lives as long as this screen, which the dialog covers while it writes.
    MeetingsState *state = m_state;
    // rename() lets its exceptions out instead of reporting them, so a failure reaches the prompt,
    // which has the words for it in setup.failure.
    auto asking = promptText(this, setup, [state, id](QString title) { return state->rename(id, std::move(title)); });
    co_await std::move(asking);
}

QCoro::Task<> MeetingsScreen::deleteFlow(qint64 id)
{
    // The screen can be destroyed while the question is open, so it is checked before m_state is
    // used again.
    QPointer<MeetingsScreen> self(this);
    const bool yes = co_await askConfirm(
        this, QStringLiteral("Delete this meeting?"),
        QStringLiteral("The recording and its transcript both go. This cannot be undone."), QStringLiteral("Delete"));
    if (!self || !yes)
        co_return;
    // remove() reports its own failures, so its result is not looked at.
    co_await m_state->remove(id);
}

} // namespace vexo
