#include "ui/settings/gcal_feed_dialog.h"

#include "services/gcal_service.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

bool gcalAddressAccepted(const QString &typed)
{
    const QUrl url(GCalService::fetchAddress(typed.trimmed()));
    return url.isValid() && GCalService::isAllowedAddress(url);
}

GcalFeedDialog::GcalFeedDialog(QWidget *parent, const std::optional<GCalCalendar> &feed) : VexoModal(parent)
{
    setObjectName(QStringLiteral("gcalFeedDialog"));
    setCardWidth(480);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(
        vLabel(feed ? QStringLiteral("Edit calendar") : QStringLiteral("Add calendar"), TextRole::titleLarge));
    auto *nameLabel = vLabel(QStringLiteral("Name"), TextRole::muted);
    col->addWidget(nameLabel);
    m_name = new QLineEdit(feed ? feed->name : QString());
    m_name->setObjectName(QStringLiteral("gcalNameField"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Personal, Work, Trips"));
    nameLabel->setBuddy(m_name);
    col->addWidget(m_name);
    auto *urlLabel = vLabel(QStringLiteral("Private iCal URL (\u2026/basic.ics)"), TextRole::muted);
    col->addWidget(urlLabel);
    m_url = new QLineEdit(feed ? feed->url : QString());
    m_url->setObjectName(QStringLiteral("gcalUrlField"));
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
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_save = new QPushButton(feed ? QStringLiteral("Save") : QStringLiteral("Add"));
    for (QPushButton *b : {m_cancel, m_save}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &GcalFeedDialog::trySave);
    connect(m_url, &QLineEdit::textEdited, m_problem, &QWidget::hide);
    m_name->setFocus();
}

void GcalFeedDialog::trySave()
{
    const QString url = m_url->text().trimmed();
    // An empty address closes without saving; one that cannot be fetched safely keeps the dialog.
    if (!url.isEmpty() && !gcalAddressAccepted(url)) {
        m_problem->show();
        m_url->setFocus();
        return;
    }
    accept();
}

QCoro::Task<std::optional<GcalFeedDraft>> GcalFeedDialog::ask(QWidget *parent, std::optional<GCalCalendar> feed)
{
    auto *dlg = new GcalFeedDialog(parent, feed);
    QPointer<GcalFeedDialog> guard(dlg);
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return GcalFeedDraft{guard->nameField()->text(), guard->urlField()->text()};
}

} // namespace vexo
