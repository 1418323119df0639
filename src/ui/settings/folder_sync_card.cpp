#include "ui/settings/folder_sync_card.h"

#include "services/error_log.h"
#include "services/folder_sync.h"
#include "services/sync_pause.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/settings/card_look.h"
#include "ui/settings/device_sync_card.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// At most two lines, the rest cut with an ellipsis.
class TwoLineLabel : public WrapLabel {
public:
    TwoLineLabel() = default;
    void setFull(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        fit();
    }
    QString full() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        WrapLabel::resizeEvent(e);
        fit();
    }

private:
    void fit()
    {
        const QFontMetrics fm(font());
        const int w = qMax(40, width());
        // Break long paths at their separators so that two lines hold as much as possible.
        QString shown = m_full;
        shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
        const QRect two = fm.boundingRect(QRect(0, 0, w, fm.lineSpacing() * 2), Qt::TextWordWrap, shown);
        if (fm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, shown).height() > two.height())
            shown = fm.elidedText(m_full, Qt::ElideMiddle, w * 2 - fm.averageCharWidth() * 2);
        setMaximumHeight(fm.lineSpacing() * 2 + 2);
        QLabel::setText(shown);
    }
    QString m_full;
};
} // namespace

FolderSyncCard::FolderSyncCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("folderSyncCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("cloud"), QStringLiteral("SYNC THROUGH A FOLDER")));
    col->addSpacing(8);
    col->addWidget(cardHelp(QStringLiteral(
        "Point both devices at the same folder in iCloud Drive, Dropbox, OneDrive or Syncthing and they stay in step "
        "anywhere \u2014 no shared WiFi needed. Your files, your cloud: nothing is sent to us.")));
    col->addSpacing(10);

    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(10);
    auto *label = new TwoLineLabel;
    m_folderLabel = label;
    m_folderLabel->setFont(vFont(12.5));
    folderRow->addWidget(m_folderLabel, 1);
    m_choose = cardButton(QStringLiteral("Choose\u2026"), QStringLiteral("folder_open"), ButtonKind::outlined);
    folderRow->addWidget(m_choose);
    m_stop = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Stop using this folder"));
    folderRow->addWidget(m_stop);
    col->addLayout(folderRow);

    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("syncRows"));
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 10, 0, 0);
    rows->setSpacing(8);
    auto *syncRow = new QHBoxLayout;
    syncRow->setSpacing(10);
    m_sync = cardButton(QStringLiteral("Sync now"), QStringLiteral("sync_rounded"), ButtonKind::filled);
    m_spinner = new Spinner(14, m_sync);
    m_spinner->hide();
    m_status = new TwoLineLabel;
    m_status->setFont(vFont(12));
    setTextRole(m_status, TextRole::faint);
    syncRow->addWidget(m_sync);
    syncRow->addWidget(m_status, 1);
    rows->addLayout(syncRow);
    auto *autoRow = new QHBoxLayout;
    autoRow->setSpacing(4);
    m_switch = new SettingsSwitch;
    autoRow->addWidget(m_switch, 0, Qt::AlignTop);
    autoRow->addWidget(cardHelp(QStringLiteral("Auto: sync through the folder when the app opens, and when a phone "
                                               "comes back to the foreground.")),
                       1);
    rows->addLayout(autoRow);
    m_pausedLine = new WrapLabel;
    m_pausedLine->setObjectName(QStringLiteral("folderSyncPausedLine"));
    m_pausedLine->setFont(vFont(12));
    m_pausedLine->setWordWrap(true);
    m_pausedLine->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::warn)));
    m_pausedLine->hide();
    rows->addWidget(m_pausedLine);
    col->addWidget(m_rows);

    FolderSync &fs = FolderSync::instance();
    connect(&fs.status, &ServiceStatus::changed, this,
            [this](const QString &t) { static_cast<TwoLineLabel *>(m_status)->setFull(t); });
    connect(&sync_pause::state(), &ServiceStatus::changed, this, [this] { refresh(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { runLogged(chooseFolder()); });
    connect(m_stop, &QToolButton::clicked, this, [this] { runLogged(stopUsing()); });
    connect(m_sync, &QPushButton::clicked, this, [this] { runLogged(syncNow()); });
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { runLogged(setAuto(on)); });
    refresh();
}

void FolderSyncCard::apply(const SettingsSnapshot &s)
{
    m_dir = s.folderSyncDir;
    m_auto = s.folderSyncAuto;
    refresh();
}

void FolderSyncCard::refresh()
{
    const bool has = !m_dir.isEmpty();
    auto *label = static_cast<TwoLineLabel *>(m_folderLabel);
    label->setFull(has ? m_dir : QStringLiteral("No folder chosen"));
    setTextRole(label, has ? TextRole::body : TextRole::faint);
    m_choose->setText(has ? QStringLiteral("Change") : QStringLiteral("Choose\u2026"));
    m_stop->setVisible(has);
    m_rows->setVisible(has);
    static_cast<TwoLineLabel *>(m_status)->setFull(FolderSync::instance().status.text());
    const QString paused = sync_pause::state().text();
    m_pausedLine->setText(paused.isEmpty() ? QString() : syncPausedLine(paused, true));
    m_pausedLine->setVisible(!paused.isEmpty());
    m_switch->setChecked(m_auto && paused.isEmpty());
    m_sync->setEnabled(!m_syncing);
    setGlyphIcon(m_sync, m_syncing ? QString() : QStringLiteral("sync_rounded"), VColor::text);
    m_spinner->move(14, (m_sync->height() - 14) / 2);
    m_spinner->setVisible(m_syncing);
}

QCoro::Task<> FolderSyncCard::chooseFolder()
{
    QPointer<FolderSyncCard> self(this);
    const QString path = settingsPlatform().pickFolder(this, QStringLiteral("Pick a synced folder"));
    if (path.isEmpty())
        co_return;
    co_await FolderSync::instance().setFolder(path);
    if (!self)
        co_return;
    m_dir = path;
    refresh();
}

QCoro::Task<> FolderSyncCard::stopUsing()
{
    QPointer<FolderSyncCard> self(this);
    co_await FolderSync::instance().setFolder(QString());
    if (!self)
        co_return;
    m_dir.clear();
    refresh();
}

QCoro::Task<> FolderSyncCard::setAuto(bool on)
{
    QPointer<FolderSyncCard> self(this);
    m_switch->setChecked(on);
    if (on && !co_await confirmResume(this, true)) {
        if (self)
            refresh();
        co_return;
    }
    if (self) {
        m_auto = on;
        refresh();
    }
    co_await FolderSync::instance().setAutoSync(on);
}

QCoro::Task<> FolderSyncCard::syncNow()
{
    if (m_syncing)
        co_return;
    QPointer<FolderSyncCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    const bool go = co_await confirmResume(this, true);
    if (!go || !self)
        co_return;
    m_syncing = true;
    refresh();
    const QString result = co_await FolderSync::instance().syncNow();
    if (!self || !page)
        co_return;
    m_syncing = false;
    refresh();
    // The shell keeps a visited page alive, so the outcome is told even after leaving it.
    page->say(result, true);
}

} // namespace vexo
