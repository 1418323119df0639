/*
 * Builds a small form for one profile and copies its values back when confirmed. The chips toggle
 * section names in m_copy, so the caller's profile stays as it was until applyTo() runs.
 * editFocusProfile() ties this together: it shows the dialog, waits for it to close and calls
 * applyTo() on an accepted result.
 */
#include "ui/focus/focus_profile_editor.h"

#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {
// The chips of these two stay selected and disabled, and applyTo() adds "focus" and "dashboard" if
// they are missing, so a profile it writes holds both.
bool alwaysOpen(PortalSection s) { return s == PortalSection::dashboard || s == PortalSection::focus; }
} // namespace

FocusProfileEditor::FocusProfileEditor(QWidget *parent, const FocusBlockProfile &profile, bool isNew)
    : EditorFrame(parent, isNew ? QStringLiteral("New blocking profile") : QStringLiteral("Edit profile"), 400 + 44),
      m_copy(profile.sections), m_new(isNew)
{
    setObjectName(QStringLiteral("focusProfileEditor"));
    QVBoxLayout *col = content();
    col->addWidget(vLabel(QStringLiteral("Profile name"), TextRole::muted));
    m_name = new QLineEdit(isNew ? QString() : profile.name);
    m_name->setObjectName(QStringLiteral("focusProfileName"));
    m_name->setAccessibleName(QStringLiteral("Profile name"));
    m_name->setPlaceholderText(QStringLiteral("Project, Deep work, Study…"));
    col->addWidget(m_name);
    // Queued for a later turn of the event loop, after this constructor is done; with m_name as
    // context the call is dropped if the field is destroyed first.
    if (isNew)
        QTimer::singleShot(0, m_name, qOverload<>(&QWidget::setFocus));
    col->addWidget(vLabel(QStringLiteral("Sections that stay open:"), TextRole::muted));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(6, 6, false, chips);
    for (PortalSection s : allSections()) {
        const QString name = sectionName(s);
        auto *chip = vFilterChip(
            Vexo::purpleHi, sectionLabel(s),
            [this, s, name] {
                if (alwaysOpen(s))
                    return;
                if (m_copy.contains(name))
                    m_copy.removeAll(name);
                else
                    m_copy << name;
                // The chip is looked up by the section's enum value, while m_chips is filled in
                // the order of allSections(): the two orders must agree, here and in chip().
                m_chips[int(s)]->setSelected(m_copy.contains(name));
            },
            alwaysOpen(s) || m_copy.contains(name));
        chip->setEnabled(!alwaysOpen(s));
        chip->setToolTip(sectionLabel(s));
        m_chips << chip;
        flow->addWidget(chip);
    }
    col->addWidget(chips);
    addCancelAction();
    QPushButton *ok = addPrimaryAction(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("focusProfileOk"));
    // Nothing is written here: OK hands the values to the list, which is stored as a whole.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    fitContent();
}

void FocusProfileEditor::applyTo(FocusBlockProfile &profile) const
{
    const QString typed = m_name->text().trimmed();
    // A blank name leaves an existing profile's name alone; a new one becomes "Profile".
    if (!typed.isEmpty())
        profile.name = typed;
    else if (m_new)
        profile.name = QStringLiteral("Profile");
    profile.sections = m_copy;
    for (const QString &always : {QStringLiteral("focus"), QStringLiteral("dashboard")})
        if (!profile.sections.contains(always))
            profile.sections << always;
}

QCoro::Task<bool> editFocusProfile(QWidget *parent, FocusProfilePtr profile, bool isNew)
{
    QPointer<FocusProfileEditor> dlg = new FocusProfileEditor(parent, *profile, isNew);
    const int result = co_await runModal(dlg);
    // The guarded pointer turns null if the dialog is destroyed during the wait, for instance with
    // its parent; that counts as not confirmed.
    if (!dlg || result != QDialog::Accepted)
        co_return false;
    dlg->applyTo(*profile);
    co_return true;
}

} // namespace vexo
