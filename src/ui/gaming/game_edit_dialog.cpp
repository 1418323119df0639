#include "ui/gaming/game_edit_dialog.h"

#include "core/app_db.h"
#include "core/ops/launcher_cover_ops.h"
#include "services/artwork.h"
#include "ui/gaming/gaming_data.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

GameEditDialog::GameEditDialog(QWidget *parent, std::optional<Launcher> launcher)
    : VexoModal(parent), m_launcher(std::move(launcher))
{
    setObjectName(QStringLiteral("gameEditDialog"));
    setCardWidth(480);
    const bool editing = m_launcher.has_value();
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(vLabel(editing ? QStringLiteral("Edit game") : QStringLiteral("Add game"), TextRole::titleLarge));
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
    m_error = vLabel(QString());
    m_error->setObjectName(QStringLiteral("gameEditError"));
    m_error->setWordWrap(true);
    setCssColor(m_error, Vexo::err);
    m_error->hide();
    col->addWidget(m_error);

    auto *row = new QHBoxLayout;
    if (editing) {
        m_delete = new QPushButton(QStringLiteral("Delete"));
        m_delete->setObjectName(QStringLiteral("gameDelete"));
        setButtonKind(m_delete, ButtonKind::text);
        setCssColor(m_delete, Vexo::err);
        m_fetch = new QPushButton(QStringLiteral("Fetch art"));
        m_fetch->setObjectName(QStringLiteral("gameFetchArt"));
        setButtonKind(m_fetch, ButtonKind::text);
        row->addWidget(m_delete);
        row->addWidget(m_fetch);
        connect(m_delete, &QPushButton::clicked, this, [this] { runLogged(remove()); });
        connect(m_fetch, &QPushButton::clicked, this, [this] { runLogged(fetchArt()); });
    }
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("gameCancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_save = new QPushButton(editing ? QStringLiteral("Save") : QStringLiteral("Add"));
    m_save->setObjectName(QStringLiteral("gameSave"));
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    col->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });
    connect(m_target, &QLineEdit::returnPressed, this, [this] { runLogged(save()); });
    if (!editing)
        m_name->setFocus();
}

void GameEditDialog::fail(const QString &text)
{
    m_error->setText(text);
    m_error->show();
}

void GameEditDialog::setBusy(bool busy)
{
    for (QPushButton *b : {m_delete, m_fetch, m_save})
        if (b)
            b->setEnabled(!busy);
}

QCoro::Task<> GameEditDialog::save()
{
    const QString name = m_name->text().trimmed();
    const QString target = m_target->text().trimmed();
    if (name.isEmpty() || target.isEmpty())
        co_return;
    Launcher l = m_launcher.value_or(Launcher{});
    l.name = name;
    l.target = target;
    QPointer<GameEditDialog> self(this);
    setBusy(true);
    try {
        auto pending26 = AppDb::instance().saveLauncher(l);
        co_await std::move(pending26);
    } catch (const std::exception &e) {
        if (self) {
            setBusy(false);
            fail(QStringLiteral("Could not save the game: ") + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_saved = true;
    accept();
}

QCoro::Task<> GameEditDialog::remove()
{
    if (!m_launcher || !m_launcher->id)
        co_return;
    QPointer<GameEditDialog> self(this);
    setBusy(true);
    try {
        auto pending27 = AppDb::instance().deleteLauncher(*m_launcher->id);
        co_await std::move(pending27);
    } catch (const std::exception &e) {
        if (self) {
            setBusy(false);
            fail(QStringLiteral("Could not delete the game: ") + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_deleted = true;
    accept();
}

QCoro::Task<> GameEditDialog::fetchArt()
{
    if (!m_launcher)
        co_return;
    // The look-up uses what is typed; only the picture path is saved.
    const QString name = m_name->text().trimmed();
    ScannedGame g{name, m_launcher->appId.isEmpty() ? name : m_launcher->appId, m_launcher->source,
                  m_target->text().trimmed()};
    const std::optional<qint64> id = m_launcher->id;
    QPointer<GameEditDialog> self(this);
    setBusy(true);
    try {
        auto pending28 = Artwork::resolve(g);
        const QString path = co_await std::move(pending28);
        if (!path.isEmpty() && id) {
            auto pending29 = setLauncherImage(AppDb::instance(), *id, path);
            co_await std::move(pending29);
        }
    } catch (const std::exception &e) {
        if (self) {
            setBusy(false);
            fail(QStringLiteral("Could not fetch the art: ") + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (self)
        accept();
}

QCoro::Task<> editGame(QWidget *parent, std::optional<Launcher> launcher)
{
    auto *dlg = new GameEditDialog(parent, std::move(launcher));
    auto pending30 = runModal(dlg);
    co_await std::move(pending30);
}

} // namespace vexo
