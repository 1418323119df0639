/*
 * Shows where the data and backups live and runs the operations on them. The snapshot is copied
 * into plain members, and refresh rebuilds the state of every changing widget from those members,
 * so an operation changes a member and then calls refresh. A move or a backup sets m_busy for its
 * duration, which disables the folder and backup buttons and shows the spinner. The coroutines
 * that touch the card or page after a wait hold guarded pointers, since either may be gone by
 * then.
 */
#include "ui/settings/data_location_card.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "services/backup.h"
#include "services/error_log.h"
#include "services/sync_keys.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/filter_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Returns a frame whose margins add up to `height` around a divider one pixel high.
QFrame *gap(int height)
{
    // A divider in the line colour, centred in `height` pixels.
    auto *w = new QFrame;
    auto *l = new QVBoxLayout(w);
    // The pixel left over from an odd split goes below. For 28 there are 27 to share: 13 above, 14
    // below and 1 for the line.
    l->setContentsMargins(0, (height - 1) / 2, 0, height - 1 - (height - 1) / 2);
    l->addWidget(vDivider());
    return w;
}
} // namespace

// Static and free of card state, so the text depends on the folder alone.
QString DataLocationCard::movedText(const QString &folder)
{
    return QStringLiteral("A full copy is now at:\n\n") + folder +
           QStringLiteral("\n\nRestart VeXo Portal to start using it there. (The old copy is left in place \u2014 "
                          "delete it once you've confirmed everything works.)\n\nEditing is paused until the "
                          "restart, so that nothing is left behind in the old folder.");
}

// Builds the three sections and ends with refresh, so that before the first snapshot the card is
// already consistent: empty paths, no Reset button, "Back up now" disabled and the default
// frequency marked.
DataLocationCard::DataLocationCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("dataLocationCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardCaption(QStringLiteral("DATA LOCATION")));
    col->addSpacing(6);
    col->addWidget(cardHelp(QStringLiteral(
        "All data (database + images) lives in this folder. Move it into a cloud-synced folder (OneDrive, Dropbox, "
        "Google Drive) to keep everything on the cloud automatically. Takes effect after a restart.")));
    col->addSpacing(8);
    m_dataBox = pathBox();
    col->addWidget(m_dataBox);
    col->addSpacing(10);
    auto *moveRow = new QHBoxLayout;
    moveRow->setSpacing(10);
    m_move = cardButton(QStringLiteral("Move data folder\u2026"), QStringLiteral("drive_file_move_rounded"),
                        ButtonKind::filled);
    m_reset = new QPushButton(QStringLiteral("Reset to default"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    // In a dialog Qt makes push buttons auto-default, and Enter could then press this one; turning
    // that off means it needs a deliberate click.
    m_reset->setAutoDefault(false);
    setButtonKind(m_reset, ButtonKind::outlined);
    moveRow->addWidget(m_move);
    moveRow->addWidget(m_reset);
    moveRow->addStretch(1);
    col->addLayout(moveRow);
    col->addWidget(gap(28));

    col->addWidget(cardCaption(QStringLiteral("BACKUPS")));
    col->addSpacing(6);
    col->addWidget(cardHelp(QStringLiteral(
        "Automatic snapshots of everything (database + all images), timestamped. The last 10 are kept.")));
    col->addSpacing(10);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(10);
    m_backupBox = pathBox();
    m_choose = cardButton(QStringLiteral("Choose\u2026"), QStringLiteral("folder_open"), ButtonKind::outlined);
    folderRow->addWidget(m_backupBox, 1);
    folderRow->addWidget(m_choose, 0, Qt::AlignVCenter);
    col->addLayout(folderRow);
    col->addSpacing(12);

    auto *freqRow = new QHBoxLayout;
    freqRow->setSpacing(0);
    auto *how = new QLabel(QStringLiteral("How often:"));
    how->setFont(vFont(13));
    setTextRole(how, TextRole::muted);
    freqRow->addWidget(how);
    freqRow->addSpacing(10);
    // Pairs the chip's label with the value that is stored, so the wording can change without
    // touching saved settings.
    const QList<QPair<QString, QString>> freqs = {
        {QStringLiteral("Every launch"), QString::fromLatin1(settings_page::kFreqLaunch)},
        {QStringLiteral("Daily"), QString::fromLatin1(settings_page::kFreqDaily)},
        {QStringLiteral("Weekly"), QString::fromLatin1(settings_page::kFreqWeekly)},
    };
    for (const auto &[label, value] : freqs) {
        // The handler takes its own copy under a new name, as the loop's bindings are gone by the
        // time of a click.
        VFilterChip *chip = vFilterChip(
            Vexo::purpleHi, label, [this, v = value] { runLogged(chooseFrequency(v)); }, false);
        // refresh compares this property with m_freq to find the selected chip.
        chip->setProperty("freq", value);
        m_chips.append(chip);
        freqRow->addWidget(chip);
        freqRow->addSpacing(8);
    }
    freqRow->addStretch(1);
    col->addLayout(freqRow);
    col->addSpacing(12);

    auto *backupRow = new QHBoxLayout;
    backupRow->setSpacing(12);
    m_backup = cardButton(QStringLiteral("Back up now"), QStringLiteral("backup_rounded"), ButtonKind::filled);
    m_backup->setObjectName(QStringLiteral("backupButton"));
    // A child of the button but in no layout, so its position is set by hand here and again in
    // refresh.
    m_spinner = new Spinner(14, m_backup);
    m_spinner->move(14, 0);
    m_spinner->hide();
    m_lastLabel = new WrapLabel;
    m_lastLabel->setFont(vFont(12));
    setTextRole(m_lastLabel, TextRole::faint);
    m_lastLabel->setWordWrap(true);
    backupRow->addWidget(m_backup);
    backupRow->addWidget(m_lastLabel, 1);
    col->addLayout(backupRow);

    col->addWidget(gap(28));
    col->addWidget(cardCaption(QStringLiteral("DATABASE FILE")));
    col->addSpacing(6);
    m_dbFile = new WrapLabel;
    m_dbFile->setFont(vFont(12));
    setTextRole(m_dbFile, TextRole::muted);
    m_dbFile->setWordWrap(true);
    m_dbFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(m_dbFile);

    connect(m_move, &QPushButton::clicked, this, [this] { runLogged(moveData()); });
    connect(m_reset, &QPushButton::clicked, this, [this] { resetLocation(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { runLogged(chooseBackupDir()); });
    connect(m_backup, &QPushButton::clicked, this, [this] { runLogged(backupNow()); });
    refresh();
}

// Replaces every displayed value with the snapshot's; m_busy is left alone, so a reload during an
// operation does not enable the buttons.
void DataLocationCard::apply(const SettingsSnapshot &s)
{
    m_dataDir = s.dataDir;
    m_baseDir = s.baseDir;
    m_dbPath = s.dbPath;
    m_backupDir = s.backupDir;
    m_freq = s.backupFreq;
    m_last = s.backupLast;
    refresh();
}

void DataLocationCard::refresh()
{
    setPathBoxText(m_dataBox, m_dataDir, QString());
    // Reset is offered only when the data is somewhere other than the default folder. An empty
    // path means nothing has been read yet and hides it too.
    m_reset->setVisible(!m_dataDir.isEmpty() && m_dataDir != m_baseDir);
    m_reset->setEnabled(!m_busy);
    m_move->setEnabled(!m_busy);
    setPathBoxText(m_backupBox, m_backupDir, QStringLiteral("No backup folder chosen"));
    m_choose->setText(m_backupDir.isEmpty() ? QStringLiteral("Choose\u2026") : QStringLiteral("Change"));
    m_choose->setEnabled(!m_busy);
    // A stored value that matches none of the three leaves all chips unselected.
    for (VFilterChip *chip : m_chips)
        chip->setSelected(chip->property("freq").toString() == m_freq);
    // A backup needs a folder, so the button stays disabled until one is chosen.
    m_backup->setEnabled(!m_busy && !m_backupDir.isEmpty());
    // The icon gives way to the spinner, which is placed where the icon was.
    setGlyphIcon(m_backup, m_busy ? QString() : QStringLiteral("backup_rounded"), VColor::text);
    // Computed on each refresh because the button gets its real height from the layout after
    // construction. At a height of 36 the spinner sits 11 from the top.
    m_spinner->move(14, (m_backup->height() - 14) / 2);
    m_spinner->setVisible(m_busy);
    m_lastLabel->setText(m_last.isEmpty() ? QString() : QStringLiteral("Last backup: ") + fmtLastBackup(m_last));
    m_lastLabel->setVisible(!m_last.isEmpty());
    m_dbFile->setText(m_dbPath);
}

// Goes through refresh so that the buttons, icon and spinner change together.
void DataLocationCard::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Copies the data to a chosen folder and then offers a restart. A cancelled folder dialog gives an
// empty path and ends it with nothing changed.
QCoro::Task<> DataLocationCard::moveData()
{
    QPointer<DataLocationCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    const QString folder =
        settingsPlatform().pickFolder(this, QStringLiteral("Choose where VeXo Portal data should live"));
    if (folder.isEmpty())
        co_return;
    // Set before the wait, so that no second move or backup can be started from the card while
    // files are being copied.
    setBusy(true);
    std::optional<QString> moved;
    QString error;
    try {
        moved = co_await BackupService::migrateTo(folder);
    } catch (const std::exception &e) {
        // An exception is turned into text here and shown further down, after the check that the
        // page still exists.
        error = QString::fromUtf8(e.what());
    }
    if (!self || !page)
        co_return;
    if (moved) {
        // Shows the new folder at once, although the running program only switches to it after the
        // restart.
        m_dataDir = *moved;
        setBusy(false);
        // The store refuses writes from now on, so the only way forward is a restart; until then
        // the window's banner offers it again.
        auto telling = settingsPlatform().inform(this, QStringLiteral("Data folder moved"), movedText(*moved),
                                                 QStringLiteral("Restart now"), QStringLiteral("Later"));
        // From here on only locals and the platform object are used, so the answer can be acted on
        // even if the card has been closed meanwhile.
        const bool restart = co_await std::move(telling);
        if (restart)
            settingsPlatform().restart();
        co_return;
    }
    page->say(QStringLiteral("Move failed: ") + error);
    setBusy(false);
}

// The path on the card is left as it is, because the program goes on using the current folder
// until it is restarted.
void DataLocationCard::resetLocation()
{
    BackupService::resetLocation();
    m_page->say(kResetLocationMessage);
}

QCoro::Task<> DataLocationCard::chooseBackupDir()
{
    QPointer<DataLocationCard> self(this);
    const QString folder = settingsPlatform().pickFolder(this, QStringLiteral("Choose backup folder"));
    if (folder.isEmpty())
        co_return;
    // The setting is written before the card changes, so if the write throws, the old folder stays
    // on screen.
    co_await settings::set(sync_keys::kBackupDir, folder);
    if (!self)
        co_return;
    m_backupDir = folder;
    refresh();
}

// Marks the chip before the write, so the click shows at once. Nothing of the card is used after
// the wait, so no guarded pointer is needed. The value is passed by copy because the coroutine can
// outlive the caller's string.
QCoro::Task<> DataLocationCard::chooseFrequency(QString value)
{
    m_freq = value;
    refresh();
    co_await settings::set(sync_keys::kBackupFreq, value);
}

QCoro::Task<> DataLocationCard::backupNow()
{
    QPointer<DataLocationCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    setBusy(true);
    std::optional<QString> made;
    try {
        made = co_await BackupService::runIfDue(true);
        // The time is read back from the settings after the run, so "Last backup" is right without
        // reloading the page. The label itself changes with the refresh inside setBusy(false).
        const QString last = co_await settings::get(sync_keys::kBackupLast);
        if (self)
            m_last = last;
    } catch (const std::exception &e) {
        // The failure path must end the busy state as well, or the buttons would stay disabled.
        if (self)
            setBusy(false);
        if (page)
            page->say(QStringLiteral("Backup failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !page)
        co_return;
    // An empty result without an exception also means that no backup was made, and the message
    // then points to the folder.
    page->say(made ? QStringLiteral("Backed up to ") + *made : QStringLiteral("Backup failed \u2014 check the folder"));
    setBusy(false);
}

} // namespace vexo
