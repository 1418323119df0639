/*
 * Supplies the real dialogs and process calls behind SettingsPlatform. The pickers go through
 * pickFor, which hands the file dialog its owner widget, the confirm question goes to askConfirm,
 * and informDialog builds its own modal. All callers share the one object from settingsPlatform(),
 * and it is returned by mutable reference, so replacing a function affects every later call.
 */
#include "ui/settings/settings_platform.h"

#include "ui/kit/picker_owner.h"
#include "ui/kit/restart.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace vexo {

namespace {
// A coroutine that takes its texts by value, so they stay valid while it waits for the dialog.
QCoro::Task<bool> informDialog(QWidget *parent, QString title, QString text, QString buttonLabel, QString laterLabel)
{
    auto *dlg = new VexoModal(parent);
    dlg->setObjectName(QStringLiteral("settingsInform"));
    dlg->setCardWidth(440);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(12);
    auto *head = new QLabel(title);
    head->setFont(vFont(17, QFont::DemiBold, true));
    col->addWidget(head);
    auto *body = new QLabel(text);
    body->setFont(vFont(13));
    setTextRole(body, TextRole::muted);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    if (!laterLabel.isEmpty()) {
        auto *later = new QPushButton(laterLabel);
        later->setObjectName(QStringLiteral("laterButton"));
        // Neither button is left as an automatic default, which QDialog would press on Enter.
        later->setAutoDefault(false);
        setButtonKind(later, ButtonKind::text);
        row->addWidget(later);
        QObject::connect(later, &QPushButton::clicked, dlg, &QDialog::reject);
    }
    auto *ok = new QPushButton(buttonLabel);
    ok->setObjectName(QStringLiteral("confirmButton"));
    ok->setAutoDefault(false);
    row->addWidget(ok);
    col->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    // Only the first button accepts; the later button rejects, so it yields false.
    co_return (co_await runModal(dlg)) == QDialog::Accepted;
}
} // namespace

SettingsPlatform &settingsPlatform()
{
    // Filled by position, so the entries must keep the order of the struct's fields: savePath,
    // openFile, pickFolder, confirm, inform, exitNow, restart.
    static SettingsPlatform p{
        [](QWidget *w, const QString &title, const QString &suggested, const QString &filter) {
            // Capturing by reference works because pickFor returns the chosen path itself, so the
            // dialog is finished before the arguments go away.
            return pickFor(
                w, [&](QWidget *owner) { return QFileDialog::getSaveFileName(owner, title, suggested, filter); });
        },
        [](QWidget *w, const QString &title, const QString &filter) {
            return pickFor(
                w, [&](QWidget *owner) { return QFileDialog::getOpenFileName(owner, title, QString(), filter); });
        },
        [](QWidget *w, const QString &title) {
            return pickFor(w, [&](QWidget *owner) { return QFileDialog::getExistingDirectory(owner, title); });
        },
        [](QWidget *w, QString title, QString text, QString label) {
            return askConfirm(w, std::move(title), std::move(text), std::move(label));
        },
        &informDialog,
        [](int code) { std::_Exit(code); },
        &restartApplication,
    };
    return p;
}

} // namespace vexo
