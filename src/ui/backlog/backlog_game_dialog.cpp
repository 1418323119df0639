#include "ui/backlog/backlog_game_dialog.h"

#include "core/app_db.h"
#include "core/ops/backlog_cover_ops.h"
#include "services/artwork.h"
#include "ui/backlog/backlog_data.h"
#include "ui/backlog/backlog_grid.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/widgets/art_picker_dialog.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/vexo_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// A text field with its label above it.
QWidget *labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    auto *l = vLabel(label, TextRole::faint);
    l->setFont(vFont(11));
    col->addWidget(l);
    col->addWidget(field);
    return box;
}
} // namespace

BacklogGameDialog::ArtPicker &BacklogGameDialog::artPicker()
{
    static ArtPicker pick = [](QWidget *parent, QString name) { return showArtPicker(parent, std::move(name)); };
    return pick;
}

BacklogGameDialog::BacklogGameDialog(QWidget *parent, std::optional<BacklogGame> game)
    : VexoModal(parent), m_game(std::move(game))
{
    setObjectName(QStringLiteral("backlogGameDialog"));
    setCardWidth(568);
    const bool editing = m_game.has_value() && m_game->id.has_value();
    const BacklogGame g = m_game.value_or(BacklogGame{});
    m_score = g.score;
    m_status = g.status;

    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(24, 22, 24, 16);
    outer->setSpacing(12);
    auto *title = vLabel(editing ? g.name : QStringLiteral("Add game"), TextRole::titleLarge);
    title->setObjectName(QStringLiteral("backlogDialogTitle"));
    title->setWordWrap(true);
    outer->addWidget(title);

    auto *content = new QWidget;
    content->setMinimumWidth(500);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(10);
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
    row5->addWidget(vLabel(QStringLiteral("Status:"), TextRole::muted));
    m_statusBox = new QComboBox;
    m_statusBox->setObjectName(QStringLiteral("backlogStatus"));
    for (const QString &s : backlogStatuses()) {
        m_statusBox->addItem(s);
        m_statusBox->setItemData(m_statusBox->count() - 1, toneQColor(BacklogGame::statusColor(s)), Qt::ForegroundRole);
    }
    const int at = m_statusBox->findText(m_status);
    m_statusBox->setCurrentIndex(at);
    if (at < 0)
        m_statusBox->setPlaceholderText(m_status);
    connect(m_statusBox, &QComboBox::textActivated, this, &BacklogGameDialog::chooseStatus);
    row5->addWidget(m_statusBox);
    row5->addStretch(1);
    row5->addWidget(vLabel(QStringLiteral("Score:"), TextRole::muted));
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("backlogStar%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, i] { clickStar(i + 1); });
        m_stars[i] = b;
        row5->addWidget(b);
    }
    col->addLayout(row5);
    m_notes = new QPlainTextEdit(g.summary);
    m_notes->setObjectName(QStringLiteral("backlogNotes"));
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 18);
    col->addWidget(labelled(QStringLiteral("Notes / summary"), m_notes));
    col->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(470);
    scroll->setMinimumHeight(qMin(470, content->sizeHint().height()));
    outer->addWidget(scroll, 1);

    m_error = vLabel(QString());
    m_error->setObjectName(QStringLiteral("backlogDialogError"));
    m_error->setWordWrap(true);
    setCssColor(m_error, Vexo::err);
    m_error->hide();
    outer->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    if (editing) {
        m_delete = new QPushButton(QStringLiteral("Delete"));
        m_delete->setObjectName(QStringLiteral("backlogDelete"));
        setButtonKind(m_delete, ButtonKind::text);
        setCssColor(m_delete, Vexo::err);
        m_art = new QPushButton(QStringLiteral("Choose art\u2026"));
        m_art->setObjectName(QStringLiteral("backlogChooseArt"));
        setButtonKind(m_art, ButtonKind::text);
        buttons->addWidget(m_delete);
        buttons->addWidget(m_art);
        connect(m_delete, &QPushButton::clicked, this, [this] { runLogged(remove()); });
        connect(m_art, &QPushButton::clicked, this, [this] { runLogged(chooseArt()); });
    }
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("backlogCancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_save = new QPushButton(editing ? QStringLiteral("Save") : QStringLiteral("Add"));
    m_save->setObjectName(QStringLiteral("backlogSave"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    outer->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });
    refreshStars();
    if (!editing)
        m_fields[name]->setFocus();
}

void BacklogGameDialog::refreshStars()
{
    for (int i = 0; i < 5; ++i)
        m_stars[i]->setIcon(glyphIcon(i < m_score ? QStringLiteral("star") : QStringLiteral("star_border"),
                                      i < m_score ? Vexo::warn : Vexo::faint));
}

void BacklogGameDialog::clickStar(int star)
{
    m_score = toggledScore(m_score, star);
    refreshStars();
}

void BacklogGameDialog::chooseStatus(const QString &status)
{
    if (!status.isEmpty())
        m_status = status;
}

void BacklogGameDialog::fail(const QString &text)
{
    m_error->setText(text);
    m_error->show();
}

void BacklogGameDialog::setBusy(bool busy)
{
    for (QPushButton *b : {m_delete, m_art, m_save})
        if (b)
            b->setEnabled(!busy);
}

QCoro::Task<> BacklogGameDialog::save()
{
    if (m_fields[name]->text().trimmed().isEmpty())
        co_return;
    BacklogGame g = m_game.value_or(BacklogGame{});
    g.name = m_fields[name]->text().trimmed();
    g.developer = m_fields[developer]->text().trimmed();
    g.genre = m_fields[genres]->text().trimmed();
    g.hoursPlayed = m_fields[hours]->text().trimmed();
    g.lastFinished = m_fields[year]->text().trimmed();
    g.launcher = m_fields[launcher]->text().trimmed();
    g.platform = m_fields[platform]->text().trimmed();
    g.summary = m_notes->toPlainText().trimmed();
    g.status = m_status;
    g.score = m_score;
    QPointer<BacklogGameDialog> self(this);
    setBusy(true);
    try {
        auto write = AppDb::instance().saveBacklogGame(g);
        co_await std::move(write);
    } catch (const std::exception &e) {
        if (self) {
            setBusy(false);
            fail(QStringLiteral("Could not save the game: ") + errorText(e));
        }
        co_return;
    }
    if (self)
        accept();
}

QCoro::Task<> BacklogGameDialog::remove()
{
    if (!m_game || !m_game->id)
        co_return;
    QPointer<BacklogGameDialog> self(this);
    setBusy(true);
    try {
        auto write = AppDb::instance().deleteBacklogGame(*m_game->id);
        co_await std::move(write);
    } catch (const std::exception &e) {
        if (self) {
            setBusy(false);
            fail(QStringLiteral("Could not delete the game: ") + errorText(e));
        }
        co_return;
    }
    if (self)
        accept();
}

QCoro::Task<> BacklogGameDialog::chooseArt()
{
    if (!m_game || !m_game->id)
        co_return;
    QPointer<BacklogGameDialog> self(this);
    auto pick = artPicker()(this, m_fields[name]->text().trimmed());
    const std::optional<QString> url = co_await std::move(pick);
    if (!self || !url)
        co_return;
    // The cover file is named after the stored name, the one the shelf's batch uses.
    BacklogGame g = *m_game;
    setBusy(true);
    try {
        auto download = Artwork::setCoverFromUrl(QStringLiteral("backlog"), g.name, *url);
        const QString path = co_await std::move(download);
        if (!path.isEmpty()) {
            // Only the cover path, by id: an edit saved meanwhile stays.
            auto write = storeBacklogCover(AppDb::instance(), *g.id, path);
            co_await std::move(write);
        }
        // The new picture has the old file's name: decoded copies must go.
        clearCoverCache();
    } catch (const std::exception &e) {
        clearCoverCache();
        if (self) {
            setBusy(false);
            fail(QStringLiteral("Could not set the cover: ") + errorText(e));
        }
        co_return;
    }
    if (self)
        accept();
}

QCoro::Task<> editBacklogGame(QWidget *parent, std::optional<BacklogGame> game)
{
    auto *dlg = new BacklogGameDialog(parent, std::move(game));
    auto modal = runModal(dlg);
    co_await std::move(modal);
}

} // namespace vexo
