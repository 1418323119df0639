/*
 * Edits a list of folders, writing each change before showing it. addFolder() and removeFolder()
 * build the next list and hand it to store(), whose success callback replaces m_dirs and has
 * rebuildRows() draw the rows anew from it. The dialog stays open across these writes, and the
 * code that resumes after a wait first checks that the dialog still exists.
 */
#include "ui/gaming/scan_dirs_dialog.h"

#include "core/app_db.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/gaming/gaming_data.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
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

// Hands out a reference to one static function, so assigning to it changes the picker for every
// later addFolder() call.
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

ScanDirsDialog::ScanDirsDialog(QWidget *parent, QStringList dirs)
    : EditorFrame(parent, QStringLiteral("Folders to scan"), 540), m_dirs(std::move(dirs))
{
    setObjectName(QStringLiteral("scanDirsDialog"));
    QVBoxLayout *col = content();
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

    QPushButton *add = addAction(QStringLiteral("Add folder"), ButtonKind::outlined);
    add->setIcon(glyphIcon(QStringLiteral("add"), VColor::purpleHi));
    add->setObjectName(QStringLiteral("scanDirsAdd"));
    addCancelAction(QStringLiteral("Close"))->setObjectName(QStringLiteral("scanDirsClose"));
    QPushButton *scan = addPrimaryAction(QStringLiteral("Scan now"));
    scan->setObjectName(QStringLiteral("scanDirsScan"));
    connect(add, &QPushButton::clicked, this, [this] { runLogged(addFolder()); });
    connect(scan, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after the labels, the row layout and the primary action are made, since it uses
    // all of them.
    rebuildRows();
    fitContent();
}

void ScanDirsDialog::rebuildRows()
{
    // takeAt() only detaches the item: the caller owns it, and the widget remains a child of the
    // dialog, so both are released here. The widget goes through deleteLater() because the rebuild
    // can stem from a click on a button inside that very row.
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
        // The path is cut in the middle to 400 pixels, which keeps the drive and the last folder
        // readable; the tooltip has it whole. The ignored width below lets the label shrink
        // further instead of widening the dialog.
        path->setText(path->fontMetrics().elidedText(shown, Qt::ElideMiddle, 400));
        path->setMinimumWidth(0);
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(path, 1);
        auto *remove = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("scanDirRemove"));
        // The folder is captured by value, as m_dirs is replaced by a later store() and a
        // reference into it would dangle.
        connect(remove, &QToolButton::clicked, this, [this, dir] { runLogged(removeFolder(dir)); });
        h->addWidget(remove);
        m_rows->addWidget(line);
    }
    // The hint and the Scan button follow the same test, so an empty list shows the hint and
    // cannot be scanned.
    m_empty->setVisible(m_dirs.isEmpty());
    primaryButton()->setEnabled(!m_dirs.isEmpty());
    refitContent();
}

QCoro::Task<> ScanDirsDialog::store(QStringList dirs)
{
    // The write works on its own copy of the list; m_dirs is touched in the success callback
    // alone, so the rows keep showing what was last stored.
    auto job = commit([dirs] { return settings::set(gaming_settings::kScanDirs, joinScanDirs(dirs)); },
                      QStringLiteral("Could not save the folder list"),
                      [this, dirs] {
                          m_dirs = dirs;
                          rebuildRows();
                      },
                      kKeepOpen);
    // Taken before the wait, because the dialog can be destroyed while the write runs and `this`
    // could not be tested afterwards.
    QPointer<ScanDirsDialog> self(this);
    co_await std::move(job);
    // The frame turns every action back on after a write; Scan stays off with nothing to scan.
    if (self)
        primaryButton()->setEnabled(!m_dirs.isEmpty());
}

QCoro::Task<> ScanDirsDialog::addFolder()
{
    QPointer<ScanDirsDialog> self(this);
    const QString picked = folderPicker()(this);
    // The pointer is tested first, since the other checks read members. The duplicate test
    // compares whole strings with the list as it stands after the picker has returned, not as it
    // was when the picker opened.
    if (!self || !isVisible() || picked.isEmpty() || m_dirs.contains(picked))
        co_return; // closed while the picker was open, or nothing new
    auto pending58 = store(m_dirs + QStringList{picked});
    co_await std::move(pending58);
}

QCoro::Task<> ScanDirsDialog::removeFolder(QString dir)
{
    // Works on a copy, so the row stays until the write has succeeded. A folder that is not in the
    // list leaves the copy unchanged, and it is still written.
    QStringList next = m_dirs;
    next.removeAll(dir);
    auto pending59 = store(next);
    co_await std::move(pending59);
}

} // namespace vexo
