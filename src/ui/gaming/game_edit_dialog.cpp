/*
 * Builds the form for adding or editing a launcher and runs its jobs. Saving, deleting and
 * fetching art each check their input first, then hand the frame's commit or commitDelete a
 * callable that creates the task, together with the text for a failure. Without a launcher the
 * dialog is in add mode, where removing and fetching return at once.
 */
#include "ui/gaming/game_edit_dialog.h"

#include "core/app_db.h"
#include "core/ops/launcher_cover_ops.h"
#include "core/ops/launcher_ops.h"
#include "services/artwork.h"
#include "services/error_log.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Looks the art up by what is typed and stores only the picture's path on the row.
QCoro::Task<> keepArt(ScannedGame g, std::optional<qint64> id)
{
    auto resolve = Artwork::resolve(g);
    const QString path = co_await std::move(resolve);
    // With no picture, or a launcher that has no id, there is no row or no path to write, so the
    // stored picture stays as it was.
    if (path.isEmpty() || !id)
        co_return;
    auto write = ops::setLauncherImage(AppDb::instance(), *id, path);
    co_await std::move(write);
}
} // namespace

GameEditDialog::GameEditDialog(QWidget *parent, std::optional<Launcher> launcher)
    : EditorFrame(parent, launcher ? QStringLiteral("Edit game") : QStringLiteral("Add game"), 480),
      m_launcher(std::move(launcher))
{
    setObjectName(QStringLiteral("gameEditDialog"));
    const bool editing = m_launcher.has_value();
    QVBoxLayout *col = content();
    col->addWidget(vLabel(QStringLiteral("Name"), TextRole::muted));
    m_name = new QLineEdit(editing ? m_launcher->name : QString());
    m_name->setObjectName(QStringLiteral("gameName"));
    col->addWidget(m_name);
    col->addWidget(vLabel(QStringLiteral("Launch target"), TextRole::muted));
    m_target = new QLineEdit(editing ? m_launcher->target : QString());
    m_target->setObjectName(QStringLiteral("gameTarget"));
    m_target->setPlaceholderText(
        QStringLiteral("C:\\...\\game.exe   \u00B7   steam://rungameid/123   \u00B7   https://\u2026"));
    col->addWidget(m_target);

    if (editing) {
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
        m_fetch = addAction(QStringLiteral("Fetch art"), ButtonKind::text);
        m_fetch->setObjectName(QStringLiteral("gameFetchArt"));
        connect(m_fetch, &QPushButton::clicked, this, [this] { runLogged(fetchArt()); });
    }
    addCancelAction();
    connect(addPrimaryAction(editing ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    connect(m_target, &QLineEdit::returnPressed, this, [this] { runLogged(save()); });
    if (!editing)
        m_name->setFocus();
}

QCoro::Task<> GameEditDialog::save()
{
    const QString name = m_name->text().trimmed();
    const QString target = m_target->text().trimmed();
    // A blank or all-space field ends the save without a message: nothing is written and the
    // dialog stays open.
    if (name.isEmpty() || target.isEmpty())
        co_return;
    // Starting from the loaded record keeps the fields the form does not show, such as the source,
    // the app id and the picture path.
    Launcher l = m_launcher.value_or(Launcher{});
    l.name = name;
    l.target = target;
    // The callable owns copies of the edited and the loaded record, so it does not depend on later
    // changes to the fields. When adding, loaded is empty.
    auto job = commit([l, loaded = m_launcher] { return dropResult(ops::saveLauncher(AppDb::instance(), l, loaded)); },
                      QStringLiteral("Could not save the game"), [this] { m_saved = true; });
    co_await std::move(job);
}

QCoro::Task<> GameEditDialog::remove()
{
    // A launcher without an id has no row to delete; this check also makes both dereferences below
    // valid.
    if (!m_launcher || !m_launcher->id)
        co_return;
    auto job =
        commitDelete([id = *m_launcher->id] { return ops::deleteLauncher(AppDb::instance(), id); },
                     QStringLiteral("Could not delete the game"), m_launcher->name, [this] { m_deleted = true; });
    co_await std::move(job);
}

QCoro::Task<> GameEditDialog::fetchArt()
{
    if (!m_launcher)
        co_return;
    // The look-up uses what is typed; only the picture path is saved.
    const QString name = m_name->text().trimmed();
    // An empty app id falls back to the typed name: a manual entry "Chess" is looked up with
    // "Chess" as both name and id.
    ScannedGame g{name, m_launcher->appId.isEmpty() ? name : m_launcher->appId, m_launcher->source,
                  m_target->text().trimmed()};
    auto job = commit([g, id = m_launcher->id] { return keepArt(g, id); }, QStringLiteral("Could not fetch the art"));
    co_await std::move(job);
}

QCoro::Task<> editGame(QWidget *parent, std::optional<Launcher> launcher)
{
    auto *dlg = new GameEditDialog(parent, std::move(launcher));
    auto modal = runModal(dlg);
    co_await std::move(modal);
}

} // namespace vexo
