/*
 * Puts the timer card, the statistics and the manual log button on one page and feeds it from one
 * loader. The binding delivers snapshots to apply(), which passes them to the timer and the
 * statistics; both report back by signals that start finish(), manageProfiles() or a delete with
 * undo here. relayout() moves the widgets between a two-column and a one-column arrangement when
 * vMobile() changes its answer. A coroutine that uses the screen after a wait checks a guarded
 * pointer first.
 */
#include "ui/focus/focus_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/tracking_ops.h"
#include "services/error_log.h"
#include "ui/focus/focus_log_dialog.h"
#include "ui/focus/focus_profiles_dialog.h"
#include "ui/focus/focus_stats.h"
#include "ui/focus/focus_timer_card.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {

// The constructor below calls make() on this same entry to get the screen's loader.
const LoaderRegistrationOf kFocus("focus", &focusLoader);

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

// Without a service given, the shared instance is used. Only a reference is kept, so a service
// passed in must outlive the screen.
FocusScreen::FocusScreen(QWidget *parent, FocusService *service)
    : QWidget(parent), m_service(service ? *service : FocusService::instance())
{
    setObjectName(QStringLiteral("focusScreen"));
    auto *col = new QVBoxLayout(this);
    col->setSpacing(14);
    m_log = new QPushButton(glyphIcon(QStringLiteral("more_time"), VColor::purpleHi), QStringLiteral("Log time"));
    m_log->setObjectName(QStringLiteral("focusLogTime"));
    setButtonKind(m_log, ButtonKind::outlined);
    connect(m_log, &QPushButton::clicked, this, [this] { runLogged(logManually()); });
    m_header = new QWidget;
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(vLabel(QStringLiteral("Focus"), TextRole::headlineSmall));
    head->addStretch(1);
    col->addWidget(m_header);

    m_status = vLabel(QStringLiteral("Loading your sessions…"), TextRole::faint);
    m_status->setWordWrap(true);
    m_timer = new FocusTimerCard(m_service);
    m_timer->setObjectName(QStringLiteral("timerCard"));
    m_stats = new FocusStats;
    connect(m_timer, &FocusTimerCard::finishRequested, this, [this] { runLogged(finish()); });
    connect(m_timer, &FocusTimerCard::manageProfiles, this, [this] { runLogged(manageProfiles()); });
    connect(m_stats, &FocusStats::removeSession, this, [this](qint64 id, const QString &name) {
        runLogged(deleteWithUndo(this, QStringLiteral("Couldn't delete the session"),
                                 ops::deleteFocusSession(AppDb::instance(), id), {}, name));
    });
    connect(&m_service, &FocusService::changed, m_timer, &FocusTimerCard::refresh);

    auto *left = new QWidget;
    m_leftCol = new QVBoxLayout(left);
    m_leftCol->setContentsMargins(0, 0, 4, 0);
    m_leftCol->setSpacing(14);
    auto *right = new QWidget;
    m_rightCol = new QVBoxLayout(right);
    m_rightCol->setContentsMargins(0, 0, 4, 0);
    m_leftScroll = kit::scrollArea(left, nullptr, true);
    m_rightScroll = kit::scrollArea(right, nullptr, true);
    auto *body = new QHBoxLayout;
    body->setSpacing(18);
    body->addWidget(m_leftScroll, 2);
    body->addWidget(m_rightScroll, 3);
    col->addLayout(body, 1);

    // Set to the opposite of the real state, so that the first relayout() sees a change and does
    // not return early; otherwise the columns would stay empty.
    m_narrow = !vMobile(this);
    relayout();
    // Bound after the widgets exist and are placed, because the callbacks write to the status
    // line, the timer and the statistics.
    m_binding = bindScreen(this, kFocus.make(), [this](FocusSnapshotPtr s) { apply(std::move(s)); },
                           {QStringLiteral("Loading your sessions…"), QStringLiteral("Couldn't read your sessions"),
                            [this](const QString &text) {
                                m_status->setText(text);
                                m_status->show();
                            }});
}

void FocusScreen::apply(FocusSnapshotPtr snapshot)
{
    // Keep the timer's own profile object in the list when it is still stored unchanged, so the
    // manager can tell it apart after a reload.
    if (m_service.profile) {
        // The snapshot is shared and const, so the swap is done in a copy, whose list still points
        // to the same profile objects apart from the one replaced.
        auto copy = std::make_shared<FocusSnapshot>(*snapshot);
        for (FocusProfilePtr &p : copy->profiles)
            if (p->name == m_service.profile->name && p->sections == m_service.profile->sections) {
                p = m_service.profile;
                // One entry at most takes the timer's object: of two profiles alike in name and
                // sections only the first does, and deleting the second then leaves the timer
                // blocking.
                break;
            }
        snapshot = copy;
    }
    m_snap = std::move(snapshot);
    m_status->hide();
    m_timer->setData(m_snap);
    m_stats->setData(m_snap, Clock::current(), !vMobile(this));
    ++m_applied;
    Q_EMIT snapshotApplied();
}

void FocusScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void FocusScreen::relayout()
{
    // Renewed on every resize, ahead of the early return, so the padding follows the widget even
    // when the arrangement stays.
    layout()->setContentsMargins(vPad(this));
    const bool narrow = vMobile(this);
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // The status and the timer stay children of the left column: a widget given another parent
    // has its whole tree styled again. The stats and the button change places.
    for (QWidget *w : {static_cast<QWidget *>(m_stats), static_cast<QWidget *>(m_log)})
        w->setParent(nullptr);
    // Only the layout items are deleted here; the widgets they pointed to live on and are added
    // again below.
    while (QLayoutItem *item = m_leftCol->takeAt(0))
        delete item;
    while (QLayoutItem *item = m_rightCol->takeAt(0))
        delete item;
    auto *head = static_cast<QHBoxLayout *>(m_header->layout());
    m_leftCol->addWidget(m_status);
    m_leftCol->addWidget(m_timer);
    if (narrow) {
        m_leftCol->addWidget(m_stats);
        m_leftCol->addWidget(m_log, 0, Qt::AlignHCenter);
    } else {
        m_rightCol->addWidget(m_stats);
        // Lands after the title and the stretch added by the constructor, so at the far end of the
        // header.
        head->addWidget(m_log);
    }
    m_leftCol->addStretch(1);
    m_header->setVisible(!narrow);
    m_rightScroll->setVisible(!narrow);
    m_status->setVisible(!m_snap);
    // setParent() hides a widget, so the moved ones must be shown again. This waits until they
    // have a parent, as a parentless widget would open as a window of its own.
    for (QWidget *w : {static_cast<QWidget *>(m_timer), static_cast<QWidget *>(m_stats), static_cast<QWidget *>(m_log)})
        w->show();
    // The session rows take their date format and title width from the arrangement, so the
    // statistics are given the same snapshot again.
    if (m_snap)
        m_stats->setData(m_snap, Clock::current(), !narrow);
}

QCoro::Task<> FocusScreen::finish()
{
    QPointer<FocusScreen> self(this);
    int minutes = 0;
    try {
        minutes = co_await m_service.finish();
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Couldn't log the session: %1").arg(errorText(e)));
        co_return;
    }
    if (self && minutes > 0)
        showSnack(this, QStringLiteral("Logged %1 min").arg(minutes), 2000);
}

QCoro::Task<> FocusScreen::logManually()
{
    // The dialog stores the session itself and stays open when the write fails.
    auto logging = runModal(new FocusLogDialog(this, m_snap ? m_snap->projects : FocusProjects{}, m_service.projectId));
    co_await std::move(logging);
}

QCoro::Task<> FocusScreen::manageProfiles()
{
    QPointer<FocusScreen> self(this);
    // The dialog stores the list itself and stays open when the write fails.
    auto managing =
        runModal(new FocusProfilesDialog(this, m_service, m_snap ? m_snap->profiles : QList<FocusProfilePtr>{}));
    co_await std::move(managing);
    // Reloaded however the dialog was closed, since an edit changes profile objects shared with
    // the snapshot before Save is pressed.
    if (self)
        m_binding->reloadNow();
}

} // namespace vexo
