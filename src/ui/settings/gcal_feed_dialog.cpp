#include "ui/settings/gcal_feed_dialog.h"

#include "services/error_log.h"

#include "services/feed_fetch.h"
#include "services/gcal_service.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vexo {

bool gcalAddressAccepted(const QString &typed)
{
    const QUrl url(feed_fetch::fetchAddress(typed.trimmed()));
    return url.isValid() && feed_fetch::isAllowedAddress(url);
}

GcalFeedDialog::GcalFeedDialog(QWidget *parent, const std::optional<GCalCalendar> &feed)
    : EditorFrame(parent, feed ? QStringLiteral("Edit calendar") : QStringLiteral("Add calendar"), 480), m_feed(feed)
{
    setObjectName(QStringLiteral("gcalFeedDialog"));
    QVBoxLayout *col = content();
    auto *nameLabel = vLabel(QStringLiteral("Name"), TextRole::muted);
    col->addWidget(nameLabel);
    m_name = new QLineEdit(feed ? feed->name : QString());
    m_name->setObjectName(QStringLiteral("gcalNameField"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Personal, Work, Trips"));
    nameLabel->setBuddy(m_name);
    col->addWidget(m_name);
    auto *urlLabel = vLabel(QStringLiteral("Private iCal URL (\u2026/basic.ics)"), TextRole::muted);
    col->addWidget(urlLabel);
    m_url = new QLineEdit(feed ? feed->url : QString());
    m_url->setObjectName(QStringLiteral("gcalUrlField"));
    m_url->setAccessibleName(QStringLiteral("Private iCal URL"));
    m_url->setPlaceholderText(QStringLiteral("https://calendar.google.com/calendar/ical/\u2026"));
    urlLabel->setBuddy(m_url);
    col->addWidget(m_url);
    m_problem = vLabel(kGcalAddressRefused);
    m_problem->setObjectName(QStringLiteral("gcalAddressProblem"));
    m_problem->setFont(vFont(12));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::err)));
    m_problem->hide();
    col->addWidget(m_problem);
    auto *help = vLabel(QStringLiteral("Google Calendar \u2192 the calendar's Settings \u2192 \u201CIntegrate "
                                       "calendar\u201D \u2192 copy the \u201CSecret address in iCal format\u201D."),
                        TextRole::faint);
    help->setFont(vFont(12));
    help->setWordWrap(true);
    col->addWidget(help);
    addCancelAction();
    connect(addPrimaryAction(feed ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    connect(m_url, &QLineEdit::textEdited, m_problem, &QWidget::hide);
    m_name->setFocus();
}

namespace {
QCoro::Task<> storeFeed(std::optional<GCalCalendar> feed, QString name, QString url)
{
    if (feed) {
        GCalCalendar changed = *feed;
        changed.name = name.trimmed().isEmpty() ? kGCalDefaultName : name.trimmed();
        changed.url = url;
        auto updating = GCalService::updateCalendar(changed);
        co_await std::move(updating);
    } else {
        auto adding = GCalService::addCalendar(name, url);
        co_await std::move(adding);
    }
}
} // namespace

QCoro::Task<> GcalFeedDialog::save()
{
    const QString url = m_url->text().trimmed();
    // No address, or one that cannot be fetched safely: nothing is stored and the field says so.
    if (url.isEmpty()) {
        markField(m_url);
        co_return;
    }
    if (!gcalAddressAccepted(url)) {
        m_problem->show();
        markField(m_url);
        co_return;
    }
    auto saving = commit([feed = m_feed, name = m_name->text(), url] { return storeFeed(feed, name, url); },
                         QStringLiteral("Could not save the calendar"));
    co_await std::move(saving);
}

} // namespace vexo
