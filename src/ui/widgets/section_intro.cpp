/*
 * Decides whether a section's introduction is due and builds the dialog that shows it. The fixed
 * text comes from sectionIntroFor and the seen flag from the settings store, which is read and
 * written through coroutines. Each wait there may outlast the window, so the window is held by a
 * guarded pointer and tested again before use.
 */
#include "ui/widgets/section_intro.h"

#include "core/app_db.h"
#include "core/ops/settings_ops.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"
#include "ui/kit/icons.h"
#include "ui/kit/nav_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace vexo {

QCoro::Task<> SectionIntro::maybeShow(QPointer<QWidget> context, PortalSection section)
{
    const auto intro = sectionIntroFor(section);
    if (!intro)
        co_return;
    const settings::Member<bool> seen = shell_settings::introSeen(section);
    const bool before = co_await settings::get(seen);
    // a shell that ended meanwhile offered nothing, so nothing is marked seen
    if (before || !context)
        co_return;
    // Written before the dialog is made, so an introduction cut short by closing the app does not
    // come back.
    co_await settings::set(seen, true);
    if (!context)
        co_return;
    // The dialog copies the texts into its labels while it is constructed, so it does not depend
    // on this coroutine's local intro afterwards.
    auto *dialog = new SectionIntroDialog(section, *intro, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // destroyed also arrives when the shell goes away with the dialog still open
    co_await qCoro(dialog, &QObject::destroyed);
}

QCoro::Task<> SectionIntro::resetAll()
{
    QList<std::pair<QString, QString>> values;
    // Covers sections without an introduction too; their flag has no effect, because maybeShow
    // returns before reading it. All rows go into one save.
    for (PortalSection s : allSections())
        values.append(settings::row(shell_settings::introSeen(s), false));
    co_await ops::saveSettings(AppDb::instance(), std::move(values));
}

SectionIntroDialog::SectionIntroDialog(PortalSection section, const SectionIntroText &intro, QWidget *parent)
    : VexoModal(parent), m_section(section)
{
    setObjectName(QStringLiteral("sectionIntro"));
    setWindowTitle(sectionLabel(section));
    // The body is 430 wide and the layout adds 24 on the left and right, hence 48. Change the
    // three together.
    setCardWidth(430 + 48);
    auto *lay = new QVBoxLayout(card());
    lay->setContentsMargins(24, 22, 24, 18);
    lay->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(9);
    titleRow->addWidget(new VIcon(sectionIcon(section), 19, VColor::purpleHi, card()));
    auto *title = new QLabel(sectionLabel(section), card());
    title->setFont(vFont(17, 700));
    titleRow->addWidget(title, 1);
    lay->addLayout(titleRow);
    lay->addSpacing(16);

    auto *body = new QWidget(card());
    body->setFixedWidth(430);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *headline = new QLabel(intro.headline, body);
    headline->setObjectName(QStringLiteral("introHeadline"));
    headline->setFont(vFont(13.5, 600));
    headline->setWordWrap(true);
    col->addWidget(headline);
    col->addSpacing(14);
    for (const IntroPoint &pt : intro.points) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new VIcon(pt.glyph, 16, VColor::purpleHi, body), 0, Qt::AlignTop);
        auto *text = new QLabel(pt.text, body);
        text->setWordWrap(true);
        text->setFont(vFont(12.5));
        // Keeps QLabel from guessing at rich text, so markup characters in a point show as
        // written.
        text->setTextFormat(Qt::PlainText);
        setTextRole(text, TextRole::muted);
        row->addWidget(text, 1, Qt::AlignTop);
        col->addLayout(row);
        col->addSpacing(11);
    }
    lay->addWidget(body);
    lay->addSpacing(10);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("Got it"), card());
    ok->setObjectName(QStringLiteral("gotIt"));
    // Makes Enter press the button, which closes the dialog through accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(ok);
    lay->addLayout(actions);
}

} // namespace vexo
