/*
 * Draws the lock settings from two members, m_on and m_timeout, which a page snapshot fills and
 * refresh() turns into widgets. Turning the lock on or off goes through a passcode dialog whose
 * callback calls the lock service, and m_on changes only once that dialog reports success. The
 * re-lock time needs no passcode: it is drawn at once and then written. After a wait, the
 * coroutines test guarded pointers before touching the card or the page, since either may be gone
 * by then.
 */
#include "ui/settings/lock_card.h"

#include "services/error_log.h"
#include "services/lock_service.h"
#include "ui/kit/icons.h"
#include "ui/settings/card_look.h"
#include "ui/settings/passcode_dialog.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_switch.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vexo {

namespace {
const QString kOnText = QStringLiteral("Asks for your passcode \u2014 or Face ID / Touch ID where the device offers it "
                                       "\u2014 before showing anything.");
const QString kOffText = QStringLiteral("Your journal, finances and net worth sit in one file on this device. A "
                                        "passcode keeps them yours if it is picked up, lost or shared.");
} // namespace

// Keep the minutes in rising order: refresh() puts an unlisted value in front of the first larger
// choice.
const QList<RelockChoice> &relockChoices()
{
    static const QList<RelockChoice> choices = {
        {"immediately", 0}, {"1 minute", 1}, {"5 minutes", 5}, {"15 minutes", 15}, {"1 hour", 60},
    };
    return choices;
}

LockCard::LockCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("lockCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(cardHeading(QStringLiteral("lock"), QStringLiteral("LOCK THE PORTAL")), 1);
    m_switch = new SettingsSwitch;
    m_switch->setObjectName(QStringLiteral("lockSwitch"));
    head->addWidget(m_switch);
    col->addLayout(head);
    col->addSpacing(8);
    m_text = cardHelp(kOffText);
    col->addWidget(m_text);
    col->addSpacing(6);
    m_forgotten = cardHelp(kLockForgotten);
    m_forgotten->setObjectName(QStringLiteral("lockForgotten"));
    col->addWidget(m_forgotten);

    m_relockRow = new QWidget;
    m_relockRow->setObjectName(QStringLiteral("relockRow"));
    auto *row = new QHBoxLayout(m_relockRow);
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(8);
    auto *before = vLabel(QStringLiteral("Re-lock after"));
    before->setFont(vFont(12.5));
    row->addWidget(before);
    m_relock = new QComboBox;
    m_relock->setObjectName(QStringLiteral("relockBox"));
    row->addWidget(m_relock);
    auto *after = vLabel(QStringLiteral("in the background."));
    after->setFont(vFont(12.5));
    row->addWidget(after);
    row->addStretch(1);
    col->addWidget(m_relockRow);

    // The switch shows the stored state only; a click asks first and changes it on success.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        // The click has already flipped the switch, so it is set back to m_on first. setChecked()
        // does not emit clicked, so this cannot start a second question.
        m_switch->setChecked(m_on);
        runLogged(m_on ? turnLockOff() : turnLockOn());
    });
    // activated fires only when the user picks an entry, so the clearing and reselecting in
    // refresh() never writes a timeout back.
    connect(m_relock, &QComboBox::activated, this, [this](int i) {
        const QVariant minutes = m_relock->itemData(i);
        if (minutes.isValid())
            runLogged(setTimeout(minutes.toInt()));
    });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
    // Until a snapshot arrives the card shows the member defaults: lock off, 5 minutes.
    refresh();
}

void LockCard::apply(const SettingsSnapshot &s)
{
    m_on = s.lockOn;
    m_timeout = s.lockTimeout;
    refresh();
}

void LockCard::refresh()
{
    m_switch->setChecked(m_on);
    m_text->setText(m_on ? kOnText : kOffText);
    m_relockRow->setVisible(m_on);
    // The list is rebuilt on each call, so an unlisted value added earlier does not linger after
    // another is chosen.
    m_relock->clear();
    bool listed = false;
    // With 10 stored, 0, 1 and 5 are added, then 15 is larger and "10 minutes" goes in before it.
    // With 5 stored, the equality below sets listed, so nothing extra appears before 15.
    for (const RelockChoice &c : relockChoices()) {
        // A stored value the list does not offer is shown at its place rather than replaced.
        if (!listed && c.minutes > m_timeout) {
            m_relock->addItem(QStringLiteral("%1 minutes").arg(m_timeout), m_timeout);
            listed = true;
        }
        m_relock->addItem(QString::fromLatin1(c.label), c.minutes);
        listed = listed || c.minutes == m_timeout;
    }
    // Reached only by a value above the last choice, such as 90, which goes at the end. Either way
    // an entry for m_timeout now exists for findData() to select.
    if (!listed)
        m_relock->addItem(QStringLiteral("%1 minutes").arg(m_timeout), m_timeout);
    m_relock->setCurrentIndex(m_relock->findData(m_timeout));
}

QCoro::Task<> LockCard::turnLockOn()
{
    // One flag serves both turnLockOn() and turnLockOff(), so further clicks while a passcode
    // dialog is open do nothing.
    if (m_asking)
        co_return;
    QPointer<LockCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    m_asking = true;
    // The dialog stores the code and stays open when the code is refused or the write fails.
    auto asking = PasscodeDialog::ask(
        this,
        {QStringLiteral("Choose a passcode"),
         QStringLiteral("At least 4 characters. Keep it somewhere safe \u2014 there is no reset, because nothing "
                        "leaves this device."),
         QStringLiteral("Could not turn the lock on"), kLockTooShort, true},
        [](QString code) { return LockService::instance().enable(std::move(code)); });
    const bool stored = co_await std::move(asking);
    if (!self)
        co_return;
    // Cleared before the result is looked at, so that a cancelled dialog can be opened again.
    m_asking = false;
    if (!stored || !page)
        co_return;
    m_on = true;
    refresh();
}

QCoro::Task<> LockCard::turnLockOff()
{
    if (m_asking)
        co_return;
    QPointer<LockCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    m_asking = true;
    // The code is asked for once here, as the last field of the texts keeps its default of false.
    // When disable() gives false the dialog stays open with kLockNoMatch.
    auto asking = PasscodeDialog::ask(this,
                                      {QStringLiteral("Enter your passcode"), QStringLiteral("Confirm it is you."),
                                       QStringLiteral("Could not turn the lock off"), kLockNoMatch},
                                      [](QString code) { return LockService::instance().disable(std::move(code)); });
    const bool matched = co_await std::move(asking);
    if (!self)
        co_return;
    m_asking = false;
    if (!matched || !page)
        co_return;
    m_on = false;
    refresh();
}

QCoro::Task<> LockCard::setTimeout(int minutes)
{
    // Only the page is used after the wait, so the card itself needs no guard here.
    QPointer<SettingsScreen> page(m_page);
    m_timeout = minutes;
    refresh();
    try {
        co_await LockService::instance().setTimeoutMinutes(minutes);
    } catch (const std::exception &e) {
        if (page)
            page->say(QStringLiteral("Could not save the re-lock time: ") + QString::fromUtf8(e.what()), true);
    }
}

} // namespace vexo
