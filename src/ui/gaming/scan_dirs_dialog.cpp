#include "ui/gaming/scan_dirs_dialog.h"

#include "core/app_db.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/setting_store.h"
#include "ui/gaming/gaming_data.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

std::function<QString(QWidget *)> &ScanDirsDialog::folderPicker()
{
    static std::function<QString(QWidget *)> pick = [](QWidget *parent) {
        // Owned by the window, not by this dialog, which may close while the picker is open.
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getExistingDirectory(owner, QStringLiteral("Pick a folder that holds games"));
        });
    };
    return pick;
}

ScanDirsDialog::ScanDirsDialog(QWidget *parent, QStringList dirs) : VexoModal(parent), m_dirs(std::move(dirs))
{
    setObjectName(QStringLiteral("scanDirsDialog"));
    setCardWidth(540);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(vLabel(QStringLiteral("Folders to scan"), TextRole::titleLarge));
    auto *intro = vLabel(QStringLiteral("Point at a folder that holds your games \u2014 each subfolder is treated as "
                                        "one game and its .exe is found for you. Handy for GOG or itch.io games, "
                                        "emulators, or games on an external drive."),
                         TextRole::muted);
    intro->setWordWrap(true);
    col->addWidget(intro);
    m_empty = vLabel(QStringLiteral("No folders added yet."), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("scanDirsEmpty"));
    col->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    col->addLayout(m_rows);
    m_error = vLabel(QString());
    m_error->setObjectName(QStringLiteral("scanDirsError"));
    m_error->setWordWrap(true);
    setCssColor(m_error, Vexo::err);
    m_error->hide();
    col->addWidget(m_error);

    auto *row = new QHBoxLayout;
    m_add = new QPushButton(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QStringLiteral("Add folder"));
    m_add->setObjectName(QStringLiteral("scanDirsAdd"));
    setButtonKind(m_add, ButtonKind::outlined);
    row->addWidget(m_add);
    row->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("scanDirsClose"));
    setButtonKind(close, ButtonKind::text);
    m_scan = new QPushButton(QStringLiteral("Scan now"));
    m_scan->setObjectName(QStringLiteral("scanDirsScan"));
    row->addWidget(close);
    row->addWidget(m_scan);
    for (QPushButton *b : {m_add, close, m_scan})
        b->setAutoDefault(false);
    col->addLayout(row);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(addFolder()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scan, &QPushButton::clicked, this, &QDialog::accept);
    rebuildRows();
}

void ScanDirsDialog::rebuildRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const QString &dir : std::as_const(m_dirs)) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("scanDirRow"));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new VIcon(QStringLiteral("folder"), 18, VColor::lilac));
        const QString shown = QDir::toNativeSeparators(dir);
        auto *path = vLabel(shown);
        path->setToolTip(shown);
        path->setText(path->fontMetrics().elidedText(shown, Qt::ElideMiddle, 400));
        path->setMinimumWidth(0);
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(path, 1);
        auto *remove = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("scanDirRemove"));
        connect(remove, &QToolButton::clicked, this, [this, dir] { runLogged(removeFolder(dir)); });
        h->addWidget(remove);
        m_rows->addWidget(line);
    }
    m_empty->setVisible(m_dirs.isEmpty());
    m_scan->setEnabled(!m_dirs.isEmpty());
    adjustSize();
}

QCoro::Task<> ScanDirsDialog::store(QStringList dirs)
{
    QPointer<ScanDirsDialog> self(this);
    try {
        auto pending57 = settings::set(gaming_settings::kScanDirs, joinScanDirs(dirs));
        co_await std::move(pending57);
    } catch (const std::exception &e) {
        if (self) {
            m_error->setText(QStringLiteral("Could not save the folder list: ") + QString::fromUtf8(e.what()));
            m_error->show();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_error->hide();
    m_dirs = std::move(dirs);
    rebuildRows();
}

QCoro::Task<> ScanDirsDialog::addFolder()
{
    QPointer<ScanDirsDialog> self(this);
    const QString picked = folderPicker()(this);
    if (!self || !isVisible() || picked.isEmpty() || m_dirs.contains(picked))
        co_return; // closed while the picker was open, or nothing new
    auto pending58 = store(m_dirs + QStringList{picked});
    co_await std::move(pending58);
}

QCoro::Task<> ScanDirsDialog::removeFolder(QString dir)
{
    QStringList next = m_dirs;
    next.removeAll(dir);
    auto pending59 = store(next);
    co_await std::move(pending59);
}

} // namespace vexo
