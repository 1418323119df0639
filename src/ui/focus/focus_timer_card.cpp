/*
 * Builds the timer card and keeps its widgets in step with a FocusService, which holds the chosen
 * minutes, project, label, profile and the clock itself. User input goes from a widget into the
 * service, and refresh() reads the service back into the chips, ring, buttons and drop-downs. The
 * drop-down entries come from the snapshot given to setData(), which refills them before refresh()
 * selects the current ones again. Until the first snapshot each drop-down holds just its fixed
 * first item.
 */
#include "ui/focus/focus_timer_card.h"

#include "ui/focus/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

// The widgets have to exist before the fill and refresh calls at the end, because those use them
// without null checks. The service is held by reference, so it must outlive this card.
FocusTimerCard::FocusTimerCard(FocusService &service, QWidget *parent) : QFrame(parent), m_service(service)
{
    setObjectName(QStringLiteral("focusTimerCard"));
    auto *card = vCard(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(12);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addStretch(1);
    for (int m : kPresets) {
        auto *chip = vFilterChip(
            Vexo::purpleHi, QStringLiteral("%1 min").arg(m),
            [this, m] {
                // The countdown is measured against `minutes`, so changing it during a session,
                // even a paused one, would make the ring jump.
                if (m_service.active())
                    return;
                m_service.minutes = m;
                refresh();
            },
            false);
        // Chips are stored in the order of kPresets; refresh() and chip() pair the two lists by
        // index.
        m_chips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);

    m_ring = new FocusRing;
    m_ring->setObjectName(QStringLiteral("ring"));
    col->addWidget(m_ring, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_start = new QPushButton(glyphIcon(QStringLiteral("play_arrow"), QColor(Qt::white)), QStringLiteral("Start"));
    m_start->setObjectName(QStringLiteral("startButton"));
    m_pause = new QPushButton(glyphIcon(QStringLiteral("pause"), VColor::purpleHi), QStringLiteral("Pause"));
    m_pause->setObjectName(QStringLiteral("focusPause"));
    setButtonKind(m_pause, ButtonKind::outlined);
    m_finish = new QPushButton(glyphIcon(QStringLiteral("stop"), VColor::purpleHi),
                               plainLabel(QStringLiteral("Finish & log")));
    m_finish->setObjectName(QStringLiteral("finishButton"));
    setButtonKind(m_finish, ButtonKind::text);
    for (QPushButton *b : {m_start, m_pause, m_finish})
        buttons->addWidget(b);
    buttons->addStretch(1);
    col->addLayout(buttons);
    connect(m_start, &QPushButton::clicked, this, [this] { m_service.start(); });
    connect(m_pause, &QPushButton::clicked, this, [this] { m_service.pause(); });
    connect(m_finish, &QPushButton::clicked, this, &FocusTimerCard::finishRequested);

    col->addWidget(vDivider());
    col->addWidget(shapedLabel(QStringLiteral("Working on"), TextRole::muted));
    m_project = new QComboBox;
    m_project->setObjectName(QStringLiteral("focusProject"));
    col->addWidget(m_project);
    // `activated` fires for a choice made by the user and not for setCurrentIndex(), so the
    // selections made by refresh() do not write back into the service.
    connect(m_project, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_project->itemData(i);
        // The first item carries no data, so its invalid QVariant becomes "no project".
        m_service.projectId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
        refresh();
    });
    m_label = new QLineEdit(m_service.label);
    m_label->setObjectName(QStringLiteral("focusLabel"));
    m_label->setPlaceholderText(QStringLiteral("Or a free label (study, reading…)"));
    // The service gets the trimmed text while the field keeps the spaces as typed; refresh() does
    // not write the text back, so the cursor stays put.
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString &t) { m_service.label = t.trimmed(); });
    col->addWidget(m_label);

    auto *block = new QHBoxLayout;
    block->setSpacing(8);
    block->addWidget(new VIcon(QStringLiteral("lock_clock"), 20, VColor::muted));
    m_profile = new QComboBox;
    m_profile->setObjectName(QStringLiteral("focusProfile"));
    m_profile->setToolTip(QStringLiteral("Block sections while focused"));
    block->addWidget(m_profile, 1);
    m_manage = vIconButton(QStringLiteral("tune"), 20, QStringLiteral("Manage blocking profiles"));
    block->addWidget(m_manage);
    col->addLayout(block);
    connect(m_manage, &QToolButton::clicked, this, &FocusTimerCard::manageProfiles);
    connect(m_profile, &QComboBox::activated, this, [this](int i) {
        m_service.profile.reset();
        if (i > 0 && m_snap) {
            const QString name = m_profile->itemData(i).toString();
            for (const FocusProfilePtr &p : m_snap->profiles)
                if (p->name == name) {
                    m_service.profile = p;
                    break;
                }
        }
        refresh();
    });
    m_lock = vLabel(QString(), TextRole::muted);
    m_lock->setObjectName(QStringLiteral("focusLockLine"));
    m_lock->setWordWrap(true);
    setCssFont(m_lock, vFont(11.5));
    col->addWidget(m_lock);
    col->addStretch(1);
    fillProjects();
    fillProfiles();
    refresh();
}

// A length that is not a preset gives index -1, for which QList::value() returns a null pointer.
VFilterChip *FocusTimerCard::chip(int minutes) const { return m_chips.value(kPresets.indexOf(minutes)); }

void FocusTimerCard::setData(FocusSnapshotPtr snapshot)
{
    // The fills read m_snap, and rebuilding a list loses its selection, so refresh() has to come
    // last to restore it from the service.
    m_snap = std::move(snapshot);
    fillProjects();
    fillProfiles();
    refresh();
}

namespace {

// Whether `box` lists exactly these texts and data after its first `skip` items: a reload that
// changed neither leaves the drop-down as it is.
bool listsAlready(const QComboBox *box, int skip, const QList<QPair<QString, QVariant>> &items)
{
    // Checking the count first keeps the loop's indexes in range. It also makes a newly created
    // box differ when `items` is empty, 0 against 1 + 0, so the fixed first item still gets added.
    if (box->count() != skip + items.size())
        return false;
    for (int i = 0; i < items.size(); ++i)
        if (box->itemText(skip + i) != items[i].first || box->itemData(skip + i) != items[i].second)
            return false;
    return true;
}

} // namespace

void FocusTimerCard::fillProjects()
{
    QList<QPair<QString, QVariant>> items;
    if (m_snap)
        for (const FocusProjectRef &p : m_snap->projects)
            items.append({p.name, p.id});
    // An unchanged list is left alone, which also spares an open drop-down from being emptied
    // under the user.
    if (listsAlready(m_project, 1, items))
        return;
    m_project->clear();
    m_project->addItem(QStringLiteral("Nothing specific"));
    if (m_snap)
        for (const FocusProjectRef &p : m_snap->projects)
            m_project->addItem(p.name, p.id);
}

void FocusTimerCard::fillProfiles()
{
    QList<QPair<QString, QVariant>> items;
    if (m_snap)
        for (const FocusProfilePtr &p : m_snap->profiles)
            items.append({focusProfileItem(*p), p->name});
    // The item text is compared as well as the name, so a profile whose text changed under the
    // same name still causes a rebuild.
    if (listsAlready(m_profile, 1, items))
        return;
    m_profile->clear();
    m_profile->addItem(QStringLiteral("Don't block anything"));
    if (m_snap)
        for (const FocusProfilePtr &p : m_snap->profiles)
            m_profile->addItem(focusProfileItem(*p), p->name);
}

void FocusTimerCard::refresh()
{
    const bool active = m_service.active();
    const bool running = m_service.running();
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setSelected(m_service.minutes == kPresets[i]);
        m_chips[i]->setEnabled(!active);
    }
    double fill = 0;
    // With 25 minutes chosen and 600000 ms left, this gives 1 - 600 / 1500 = 0.6. The check on
    // `minutes` avoids a division by zero.
    if (active && m_service.minutes > 0)
        fill = 1.0 - double(m_service.remainingMs() / 1000) / (m_service.minutes * 60.0);
    const QString centre =
        active ? m_service.remainingLabel() : QStringLiteral("%1:00").arg(m_service.minutes, 2, 10, QLatin1Char('0'));
    const QString caption = running  ? QStringLiteral("stay with it")
                            : active ? QStringLiteral("paused")
                                     : QStringLiteral("ready when you are");
    m_ring->setState(fill, running, centre, caption);
    m_start->setVisible(!running);
    m_start->setText(active ? QStringLiteral("Resume") : QStringLiteral("Start"));
    m_pause->setVisible(running);
    m_finish->setVisible(active);

    // A project that no longer exists leaves the drop-down without a choice.
    int projectIndex = m_service.projectId ? m_project->findData(*m_service.projectId) : 0;
    m_project->setCurrentIndex(projectIndex);
    // A chosen project hides the free label, but its text stays in the service and shows again
    // when the project is cleared.
    m_label->setVisible(!m_service.projectId);
    // Matched by name, the data stored by fillProfiles(); a profile missing from the list gives -1
    // and so an empty choice.
    const int profileIndex = m_service.profile ? m_profile->findData(m_service.profile->name) : 0;
    m_profile->setCurrentIndex(profileIndex);
    const bool locked = active && m_service.profile;
    m_lock->setVisible(locked);
    if (locked)
        m_lock->setText(
            QStringLiteral("🔒 Only %1 until the timer ends.").arg(focusProfileSectionLabels(*m_service.profile)));
}

} // namespace vexo
