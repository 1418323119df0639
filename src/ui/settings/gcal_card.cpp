#include "ui/settings/gcal_card.h"

#include "services/error_log.h"
#include "services/gcal_service.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/settings/card_look.h"
#include "ui/settings/gcal_feed_dialog.h"
#include "ui/settings/gcal_feed_row.h"
#include "ui/settings/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

GcalCard::GcalCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("gcalCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(cardHeading(QStringLiteral("event"), QStringLiteral("GOOGLE CALENDARS")), 1);
    m_last = new QLabel;
    m_last->setObjectName(QStringLiteral("gcalLastSync"));
    m_last->setFont(vFont(11.5));
    setTextRole(m_last, TextRole::faint);
    head->addWidget(m_last);
    col->addLayout(head);
    col->addSpacing(8);
    col->addWidget(cardHelp(QStringLiteral("Add one or more Google Calendars (read-only) to see their events in the "
                                           "Events section. Toggle each on/off any time.")));
    col->addSpacing(10);
    m_empty = cardHelp(QStringLiteral("No calendars added yet."));
    setTextRole(m_empty, TextRole::faint);
    col->addWidget(m_empty);
    m_rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    col->addWidget(m_rowsBox);
    col->addSpacing(12);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_add = cardButton(QStringLiteral("Add calendar"), QStringLiteral("add"), ButtonKind::outlined);
    actions->addWidget(m_add);
    actions->addStretch(1);
    m_sync = cardButton(QStringLiteral("Sync all"), QStringLiteral("sync"), ButtonKind::text);
    m_spinner = new Spinner(14, m_sync);
    m_spinner->hide();
    actions->addWidget(m_sync);
    col->addLayout(actions);

    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(editCalendar(std::nullopt)); });
    connect(m_sync, &QPushButton::clicked, this, [this] { runLogged(syncNow()); });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
    showFeeds();
    refreshSync();
}

void GcalCard::apply(const SettingsSnapshot &s)
{
    m_lastText = s.gcalLast;
    if (s.calendars != m_calendars) {
        m_calendars = s.calendars;
        showFeeds();
    }
    refreshSync();
}

void GcalCard::showFeeds()
{
    for (GcalFeedRow *r : std::as_const(m_rowViews))
        r->deleteLater();
    m_rowViews.clear();
    for (const GCalCalendar &feed : std::as_const(m_calendars)) {
        auto *row = new GcalFeedRow(feed);
        const QString id = feed.id;
        connect(row, &GcalFeedRow::switched, this, [this, id](bool on) { runLogged(setEnabled(id, on)); });
        connect(row, &GcalFeedRow::colorTapped, this, [this, id] { runLogged(stepColor(id)); });
        connect(row, &GcalFeedRow::editRequested, this, [this, id] {
            if (const auto feed = find(id))
                runLogged(editCalendar(feed));
        });
        connect(row, &GcalFeedRow::removeRequested, this, [this, id] { runLogged(removeCalendar(id)); });
        m_rowsLayout->addWidget(row);
        m_rowViews.append(row);
    }
    m_empty->setVisible(m_calendars.isEmpty());
    m_rowsBox->setVisible(!m_calendars.isEmpty());
}

void GcalCard::refreshSync()
{
    m_last->setText(m_lastText.isEmpty() ? QString() : QStringLiteral("Last sync: ") + m_lastText);
    m_last->setVisible(!m_lastText.isEmpty());
    m_sync->setVisible(!m_calendars.isEmpty());
    m_sync->setEnabled(!m_syncing);
    setGlyphIcon(m_sync, m_syncing ? QString() : QStringLiteral("sync"), VColor::purpleHi);
    m_spinner->move(12, (m_sync->height() - 14) / 2);
    m_spinner->setVisible(m_syncing);
}

std::optional<GCalCalendar> GcalCard::find(const QString &id) const
{
    for (const GCalCalendar &c : m_calendars)
        if (c.id == id)
            return c;
    return std::nullopt;
}

QCoro::Task<> GcalCard::reloadPage()
{
    QPointer<SettingsScreen> page(m_page);
    if (page)
        co_await page->reload();
}

QCoro::Task<> GcalCard::setEnabled(QString id, bool on)
{
    QPointer<SettingsScreen> page(m_page);
    try {
        co_await GCalService::setEnabled(id, on);
    } catch (const std::exception &e) {
        if (page)
            page->say(QStringLiteral("Could not switch the calendar: ") + QString::fromUtf8(e.what()), true);
        co_return;
    }
    co_await reloadPage();
}

QCoro::Task<> GcalCard::stepColor(QString id)
{
    std::optional<GCalCalendar> feed = find(id);
    if (!feed)
        co_return;
    QPointer<SettingsScreen> page(m_page);
    feed->color = nextGcalColor(feed->color);
    try {
        co_await GCalService::updateCalendar(*feed);
    } catch (const std::exception &e) {
        if (page)
            page->say(QStringLiteral("Could not change the colour: ") + QString::fromUtf8(e.what()), true);
        co_return;
    }
    co_await reloadPage();
}

QCoro::Task<> GcalCard::removeCalendar(QString id)
{
    QPointer<SettingsScreen> page(m_page);
    try {
        co_await GCalService::removeCalendar(id);
    } catch (const std::exception &e) {
        if (page)
            page->say(QStringLiteral("Could not remove the calendar: ") + QString::fromUtf8(e.what()), true);
        co_return;
    }
    co_await reloadPage();
}

QCoro::Task<> GcalCard::editCalendar(std::optional<GCalCalendar> feed)
{
    QPointer<GcalCard> self(this);
    // The dialog stores the feed itself and stays open when that fails.
    auto editing = runModal(new GcalFeedDialog(this, feed));
    if (co_await std::move(editing) != QDialog::Accepted || !self)
        co_return;
    co_await reloadPage();
    if (self)
        co_await syncNow();
}

QCoro::Task<> GcalCard::syncNow()
{
    if (m_syncing)
        co_return;
    QPointer<GcalCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    m_syncing = true;
    refreshSync();
    QString message;
    try {
        message = (co_await GCalService::refresh()).message;
    } catch (const std::exception &e) {
        message = QStringLiteral("Calendar sync failed: ") + QString::fromUtf8(e.what());
    }
    if (!self || !page)
        co_return;
    m_syncing = false;
    refreshSync();
    page->say(message, true);
    co_await reloadPage();
}

} // namespace vexo
