/*
 * Edits a working list of blocking profiles and shows one row for each. Adding, editing and
 * deleting work on m_list, and redraw() then builds the rows afresh, so the index held by each
 * row's buttons fits the list again. save() passes the whole list on at once. The entries are
 * shared pointers, which lets removeAt() recognise the very profile the timer is using.
 */
#include "ui/focus/focus_profiles_dialog.h"

#include "services/error_log.h"
#include "ui/focus/focus_profile_editor.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

FocusProfilesDialog::FocusProfilesDialog(QWidget *parent, FocusService &service, QList<FocusProfilePtr> profiles)
    : EditorFrame(parent, QStringLiteral("Blocking profiles"), 420 + 44), m_service(service),
      m_list(std::move(profiles))
{
    setObjectName(QStringLiteral("focusProfilesDialog"));
    QVBoxLayout *col = content();
    auto *explain = vLabel(QStringLiteral("A profile lists the sections that STAY OPEN during a focus session — "
                                          "everything else locks until the timer ends. Dashboard and Focus are "
                                          "always open."),
                           TextRole::muted);
    explain->setWordWrap(true);
    setCssFont(explain, vFont(12));
    col->addWidget(explain);
    m_none = vLabel(QStringLiteral("No profiles yet."), TextRole::faint);
    col->addWidget(m_none);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    QScrollArea *scroll = kit::scrollArea(rows);
    scroll->setMaximumHeight(220);
    col->addWidget(scroll);
    auto *add = new QPushButton(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QStringLiteral("New profile"));
    add->setObjectName(QStringLiteral("focusNewProfile"));
    setButtonKind(add, ButtonKind::outlined);
    connect(add, &QPushButton::clicked, this, [this] { runLogged(addNew()); });
    col->addWidget(add, 0, Qt::AlignLeft);
    addCancelAction()->setObjectName(QStringLiteral("focusProfilesCancel"));
    QPushButton *saveButton = addPrimaryAction(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("focusProfilesSave"));
    connect(saveButton, &QPushButton::clicked, this, [this] { runLogged(save()); });
    redraw();
    fitContent();
}

QCoro::Task<> FocusProfilesDialog::save()
{
    // Copied out by value, so the write works on its own list and not on the shared profiles,
    // which can still change.
    QList<FocusBlockProfile> list;
    for (const FocusProfilePtr &p : std::as_const(m_list))
        list << *p;
    auto job =
        commit([list] { return FocusService::saveProfiles(list); }, QStringLiteral("Could not save the profiles"));
    co_await std::move(job);
}

void FocusProfilesDialog::redraw()
{
    // takeAt() hands over the layout item but does not delete its widget, so both are disposed of.
    // The widget goes by deleteLater() because the click being handled may come from a button
    // inside that row.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_none->setVisible(m_list.isEmpty());
    for (int i = 0; i < m_list.size(); ++i) {
        const FocusBlockProfile &p = *m_list[i];
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 4, 0, 4);
        rl->addWidget(new VIcon(QStringLiteral("lock_clock"), 20, VColor::purpleHi));
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        auto *name = vLabel(p.name);
        // With its width ignored, a long name can't widen the dialog; the text itself is cut at
        // 260 pixels.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(name->fontMetrics().elidedText(p.name, Qt::ElideRight, 260));
        text->addWidget(name);
        auto *labels = vLabel(focusProfileSectionLabels(p), TextRole::faint);
        labels->setWordWrap(true);
        text->addWidget(labels);
        rl->addLayout(text, 1);
        auto *edit = vIconButton(QStringLiteral("edit"), 18, QStringLiteral("Edit profile"));
        auto *del = vIconButton(QStringLiteral("delete"), 18, QStringLiteral("Delete profile"), VColor::err);
        // The index is fixed when the row is built, so a change to the order or length of m_list
        // must be followed by redraw() before the next click.
        connect(edit, &QToolButton::clicked, this, [this, i] { runLogged(editAt(i)); });
        connect(del, &QToolButton::clicked, this, [this, i] { removeAt(i); });
        rl->addWidget(edit);
        rl->addWidget(del);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

void FocusProfilesDialog::removeAt(int i)
{
    if (i < 0 || i >= m_list.size())
        return;
    // Kept as a pointer, since the test below compares object identity: deleting another profile
    // with the same name and sections leaves the timer's one in place.
    const FocusProfilePtr gone = m_list.takeAt(i);
    // The timer stops blocking at once, whether or not the list is saved.
    if (m_service.profile == gone)
        m_service.profile.reset();
    redraw();
}

QCoro::Task<> FocusProfilesDialog::editAt(int i)
{
    if (i < 0 || i >= m_list.size())
        co_return;
    // The wait below can outlast this dialog, so its members are touched afterwards only if self
    // is still set.
    QPointer<FocusProfilesDialog> self(this);
    // This pointer keeps the profile alive during the wait, even if it leaves m_list meanwhile.
    FocusProfilePtr p = m_list[i];
    co_await editFocusProfile(this, p, false);
    if (self)
        redraw();
}

QCoro::Task<> FocusProfilesDialog::addNew()
{
    QPointer<FocusProfilesDialog> self(this);
    // The new profile joins m_list only after OK, so a cancelled editor leaves the list as it was.
    auto p = std::make_shared<FocusBlockProfile>(QStringLiteral("Profile"), QStringList{});
    const bool ok = co_await editFocusProfile(this, p, true);
    if (self && ok) {
        m_list << p;
        redraw();
    }
}

} // namespace vexo
