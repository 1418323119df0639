/*
 * Edits one backlog game in a modal form and writes the result through the frame's commit calls.
 * Text is read from the fields when saving, whereas status and score live in members that the
 * drop-down and the stars change. The game as loaded is never altered here: saving compares
 * against it, and deleting and choosing art take the id from it. A game counts as saved when it
 * has an id, and the delete and art actions exist just for those.
 */
#include "ui/backlog/backlog_game_dialog.h"

#include "core/app_db.h"
#include "core/ops/backlog_cover_ops.h"
#include "core/ops/collection_ops.h"
#include "services/artwork.h"
#include "services/error_log.h"
#include "ui/backlog/backlog_data.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/art_picker_dialog.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// A text field with its label above it.
// Fetches the chosen art as the game's cover, named after the stored name (the one the shelf's
// batch uses), and stores its path on the row alone, so an edit saved meanwhile stays.
QCoro::Task<> keepCover(BacklogGame g, QString url)
{
    // The new picture has the old file's name: decoded copies must go, whatever happens.
    const auto clear = qScopeGuard([] { clearCoverCache(); });
    auto download =
        Artwork::setCoverFromUrl(QStringLiteral("backlog"), g.name, url); // lint: not a table (cover source)
    // An empty path means there is no picture to store, so the row keeps the cover path it had.
    const QString path = co_await std::move(download);
    if (path.isEmpty())
        co_return;
    // The id is dereferenced unchecked; chooseArt returns early for a game without one.
    auto write = ops::storeBacklogCover(AppDb::instance(), *g.id, path);
    co_await std::move(write);
}
} // namespace

// The result refers to a function-local static, so assigning to it changes the picker for every
// dialog from then on.
BacklogGameDialog::ArtPicker &BacklogGameDialog::artPicker()
{
    static ArtPicker pick = [](QWidget *parent, QString name) { return showArtPicker(parent, std::move(name)); };
    return pick;
}

// A game passed without an id still fills the form with its values, but is treated as new: the
// title is "Add game" and saving is labelled "Add".
BacklogGameDialog::BacklogGameDialog(QWidget *parent, std::optional<BacklogGame> game)
    : EditorFrame(parent, QString(), 568), m_game(std::move(game))
{
    setObjectName(QStringLiteral("backlogGameDialog"));
    const bool editing = m_game.has_value() && m_game->id.has_value();
    const BacklogGame g = m_game.value_or(BacklogGame{});
    m_score = g.score;
    m_status = g.status;
    setTitle(editing ? g.name : QStringLiteral("Add game"));
    QVBoxLayout *col = content();
    // Each row names its Field, and the loop below stores by that value, so the row order doesn't
    // matter. Every Field needs a row, since neither boxes nor m_fields has a starting value.
    const struct {
        Field f;
        const char *label;
        const char *hint;
        QString value;
    } specs[] = {
        {name, "Name", "", g.name},
        {developer, "Developer", "", g.developer},
        {hours, "Hours played", "12", g.hoursPlayed},
        {genres, "Genres (comma-separated)", "Adventure, RPG, Story Heavy", g.genre},
        {platform, "Platform", "PC / PS5 / Switch\u2026", g.platform},
        {launcher, "Launcher", "Steam / Game Pass\u2026", g.launcher},
        {year, "Year finished", "2026", g.lastFinished},
    };
    QWidget *boxes[fieldCount];
    for (const auto &s : specs) {
        auto *e = new QLineEdit(s.value);
        // The name ends in the enum's number, backlogField0 for the name up to backlogField6 for
        // the year, so reordering Field renames the widgets.
        e->setObjectName(QStringLiteral("backlogField%1").arg(int(s.f)));
        e->setPlaceholderText(QString::fromUtf8(s.hint));
        e->setCursorPosition(0); // a long name shows its start
        m_fields[s.f] = e;
        boxes[s.f] = labelled(QString::fromUtf8(s.label), e);
    }
    col->addWidget(boxes[name]);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(10);
    row2->addWidget(boxes[developer], 2);
    row2->addWidget(boxes[hours], 1);
    col->addLayout(row2);
    col->addWidget(boxes[genres]);
    auto *row4 = new QHBoxLayout;
    row4->setSpacing(10);
    row4->addWidget(boxes[platform], 1);
    row4->addWidget(boxes[launcher], 1);
    row4->addWidget(boxes[year], 1);
    col->addLayout(row4);

    auto *row5 = new QHBoxLayout;
    row5->setSpacing(8);
    QList<Choice> statuses;
    for (const QString &s : backlogStatuses())
        statuses.append({s, s});
    m_statusBox = choiceRow(row5, QStringLiteral("Status:"), statuses, {}, LabelAt::beside);
    m_statusBox->setObjectName(QStringLiteral("backlogStatus"));
    for (int i = 0; i < m_statusBox->count(); ++i)
        m_statusBox->setItemData(i, toneQColor(BacklogGame::statusColor(m_statusBox->itemText(i))), Qt::ForegroundRole);
    // A status written elsewhere shows as the empty box's words until another is picked.
    const int at = m_statusBox->findText(m_status);
    // An unlisted status gives -1, which selects nothing. m_status still holds the loaded word, so
    // saving without a new pick leaves the status as it was.
    m_statusBox->setCurrentIndex(at);
    if (at < 0)
        m_statusBox->setPlaceholderText(m_status);
    // textActivated reports picks by the user, not changes made by code, so filling the box can't
    // overwrite m_status.
    connect(m_statusBox, &QComboBox::textActivated, this, &BacklogGameDialog::chooseStatus);
    row5->addStretch(1);
    row5->addWidget(vLabel(QStringLiteral("Score:"), TextRole::muted));
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("backlogStar%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        // Stars are numbered 1 to 5 outside and stored at 0 to 4; i is captured by value because
        // the loop variable goes on changing.
        connect(b, &QToolButton::clicked, this, [this, i] { clickStar(i + 1); });
        m_stars[i] = b;
        row5->addWidget(b);
    }
    col->addLayout(row5);
    m_notes = new QPlainTextEdit(g.summary);
    m_notes->setObjectName(QStringLiteral("backlogNotes"));
    // Room for three lines and 18 px more: a line spacing of 15 px gives 63 px.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 18);
    col->addWidget(labelled(QStringLiteral("Notes / summary"), m_notes));

    // Both actions work on a stored row, so a new game doesn't get them and m_art stays null.
    if (editing) {
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
        m_art = addAction(QStringLiteral("Choose art\u2026"), ButtonKind::text);
        m_art->setObjectName(QStringLiteral("backlogChooseArt"));
        connect(m_art, &QPushButton::clicked, this, [this] { runLogged(chooseArt()); });
    }
    addCancelAction();
    connect(addPrimaryAction(editing ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent(470);
    // This needs all five buttons in place, and gives them their first icons.
    refreshStars();
    // A new game can't be saved without a name, so typing starts there.
    if (!editing)
        m_fields[name]->setFocus();
}

// Index i is filled while it is below the score: a score of 3 fills indexes 0, 1 and 2, and a
// score of 0 fills none.
void BacklogGameDialog::refreshStars()
{
    for (int i = 0; i < 5; ++i)
        m_stars[i]->setIcon(glyphIcon(i < m_score ? QStringLiteral("star") : QStringLiteral("star_border"),
                                      i < m_score ? Vexo::warn : Vexo::faint));
}

void BacklogGameDialog::clickStar(int star)
{
    // With a score of 4, clicking star 4 gives 0 and clicking star 2 gives 2. The row itself
    // changes on saving.
    m_score = toggledScore(m_score, star);
    refreshStars();
}

void BacklogGameDialog::chooseStatus(const QString &status)
{
    // An empty text is ignored, so it can't wipe the current status.
    if (!status.isEmpty())
        m_status = status;
}

QCoro::Task<> BacklogGameDialog::save()
{
    // A click while the frame is busy does nothing, and neither does one with a blank name; the
    // dialog just stays open.
    if (isBusy() || m_fields[name]->text().trimmed().isEmpty())
        co_return;
    // Starting from the loaded game carries over what the form doesn't show, such as the id and
    // the cover path. A new game starts from defaults.
    BacklogGame g = m_game.value_or(BacklogGame{});
    g.name = m_fields[name]->text().trimmed();
    g.developer = m_fields[developer]->text().trimmed();
    g.genre = m_fields[genres]->text().trimmed();
    g.hoursPlayed = m_fields[hours]->text().trimmed();
    g.lastFinished = m_fields[year]->text().trimmed();
    g.launcher = m_fields[launcher]->text().trimmed();
    g.platform = m_fields[platform]->text().trimmed();
    g.summary = m_notes->toPlainText().trimmed();
    // The member is read instead of the box, because the box has no current item for an unlisted
    // status.
    g.status = m_status;
    g.score = m_score;
    // Only what was edited here: a cover the batch stored while the dialog was open stays.
    auto job = commit([loaded = m_game.value_or(BacklogGame{}),
                       g] { return dropResult(ops::saveBacklogGameChanges(AppDb::instance(), loaded, g)); },
                      QStringLiteral("Could not save the game"));
    co_await std::move(job);
}

QCoro::Task<> BacklogGameDialog::remove()
{
    // A game that was never stored has no row to delete.
    if (!m_game || !m_game->id)
        co_return;
    auto job = commitDelete([id = *m_game->id] { return ops::deleteBacklogGame(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the game"), m_game->name);
    co_await std::move(job);
}

QCoro::Task<> BacklogGameDialog::chooseArt()
{
    if (!m_game || !m_game->id || isBusy())
        co_return;
    // The dialog may be destroyed while the picker is open, so this guard is checked after the
    // wait before any member is touched.
    QPointer<BacklogGameDialog> self(this);
    // The picker gets the name as typed now, while the cover is later filed under the stored name
    // from m_game. The two differ when the name was edited but not saved.
    auto pick = artPicker()(this, m_fields[name]->text().trimmed());
    const std::optional<QString> url = co_await std::move(pick);
    if (!self || !url)
        co_return;
    // The lambda owns copies, and keepCover takes its arguments by value, so the download doesn't
    // depend on the dialog's members.
    auto job =
        commit([g = *m_game, url = *url] { return keepCover(g, url); }, QStringLiteral("Could not set the cover"));
    co_await std::move(job);
}

QCoro::Task<> editBacklogGame(QWidget *parent, std::optional<BacklogGame> game)
{
    auto *dlg = new BacklogGameDialog(parent, std::move(game));
    auto modal = runModal(dlg);
    co_await std::move(modal);
}

} // namespace vexo
