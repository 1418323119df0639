/*
 * Offers two actions on the shared ErrorLog: copying its report to the clipboard, and showing its
 * recent entries in a modal dialog. The buttons start coroutines through runLogged, and the card
 * keeps no log data of its own.
 */
#include "ui/settings/diagnostics_card.h"

#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/settings/card_look.h"
#include "ui/settings/recent_errors_dialog.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/flow_layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

DiagnosticsCard::DiagnosticsCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("diagnosticsCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(7);
    head->addWidget(new VIcon(QStringLiteral("bug_report_rounded"), 17, VColor::purpleHi));
    auto *title = new QLabel(QStringLiteral("Diagnostics"));
    title->setFont(vFont(14, QFont::Bold));
    head->addWidget(title);
    // The stretch takes up the spare width, keeping the icon and title together at the left.
    head->addStretch(1);
    col->addLayout(head);
    col->addSpacing(4);
    col->addWidget(cardHelp(QStringLiteral("Errors are written to a log file on this device \u2014 never sent "
                                           "anywhere. If something misbehaves, copy this and send it along with what "
                                           "you were doing.")));
    col->addSpacing(10);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(10, 8, false, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    m_copy =
        cardButton(QStringLiteral("Copy diagnostics"), QStringLiteral("content_copy_rounded"), ButtonKind::outlined);
    m_view = cardButton(QStringLiteral("View log"), QStringLiteral("receipt_long_rounded"), ButtonKind::outlined);
    for (QPushButton *b : {m_copy, m_view}) {
        b->setFont(vFont(12.5));
        flow->addWidget(b);
    }
    col->addWidget(buttons);
    connect(m_copy, &QPushButton::clicked, this, [this] { runLogged(copyDiagnostics()); });
    connect(m_view, &QPushButton::clicked, this, [this] { runLogged(viewLog()); });
}

// After the wait no member of the card is used, so only the page needs a guard. The clipboard is
// filled even if the page has closed meanwhile; just the confirmation is dropped.
QCoro::Task<> DiagnosticsCard::copyDiagnostics()
{
    QPointer<SettingsScreen> page(m_page);
    const QString report = co_await ErrorLog::instance().diagnostics();
    QGuiApplication::clipboard()->setText(report);
    if (page)
        page->say(kDiagnosticsCopied);
}

// The entries are fetched when the button is pressed, before the dialog opens. The dialog is given
// the top-level window rather than this card, and the coroutine waits until it has closed.
QCoro::Task<> DiagnosticsCard::viewLog()
{
    auto *dlg = new RecentErrorsDialog(ErrorLog::instance().recent(), window());
    co_await runModal(dlg);
}

} // namespace vexo
