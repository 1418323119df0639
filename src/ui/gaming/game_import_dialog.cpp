/*
 * Lets the user tick which of the scanned games to import. The model owns the games and their
 * ticks; when a tick changes, its selectionChanged makes the dialog rewrite the count and the
 * import button. The delegate paints each row from the model's roles, so the tick boxes are
 * drawings and not widgets. pickGames runs the dialog and returns the ticked games, or nullopt
 * when it was closed without being accepted.
 */
#include "ui/gaming/game_import_dialog.h"

#include "core/count_text.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

// ---- model ----

GamePickModel::GamePickModel(QList<ScannedGame> games, QObject *parent)
    : QAbstractListModel(parent), m_games(std::move(games))
{
}

int GamePickModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_games.size()); }

QVariant GamePickModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_games.size())
        return {};
    const ScannedGame &g = m_games[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return g.name;
    case Qt::ToolTipRole:
        return g.target;
    case Qt::CheckStateRole:
        return g.selected ? Qt::Checked : Qt::Unchecked;
    // The delegate reads the source through this role to choose the row's icon.
    case Qt::UserRole:
        return g.source;
    default:
        return {};
    }
}

Qt::ItemFlags GamePickModel::flags(const QModelIndex &index) const
{
    // Rows can be ticked but lack ItemIsSelectable, so the view has no selection of its own beside
    // the ticks.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

bool GamePickModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    m_games[index.row()].selected = value.toInt() == Qt::Checked;
    // Both signals are needed: dataChanged makes the view repaint the row, while selectionChanged
    // updates the dialog's count and import button.
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
    return true;
}

int GamePickModel::selectedCount() const
{
    return int(std::count_if(m_games.begin(), m_games.end(), [](const ScannedGame &g) { return g.selected; }));
}

void GamePickModel::flip(int row)
{
    if (row < 0 || row >= m_games.size())
        return;
    // Going through setData, rather than writing the flag directly, sends both signals. The range
    // check above keeps a row of -1 from reaching the list.
    setData(index(row), m_games[row].selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void GamePickModel::setAll(bool selected)
{
    for (ScannedGame &g : m_games)
        g.selected = selected;
    // One range covers all rows, so the view gets a single change instead of one per game. An
    // empty list has no last row to name, so it is skipped.
    if (!m_games.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_games.size()) - 1), {Qt::CheckStateRole});
    // Sent once after the loop, so listeners count the final state and not a half-changed one.
    Q_EMIT selectionChanged();
}

// ---- row painting: tick, name, source icon ----

namespace {
class PickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 36}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = opt.rect;
        if (opt.state & QStyle::State_MouseOver)
            p->fillRect(r, withAlphaF(Vexo::purple, 0.10));
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The box is 18 square and centred in the row: in a 36 high row starting at 0 it runs from
        // 8 to 26.
        const QRectF box(r.left() + 8, r.center().y() - 9, 18, 18);
        p->setPen(QPen(on ? Vexo::purple : Vexo::faint, 1.6));
        p->setBrush(on ? Vexo::purple : Qt::transparent);
        p->drawRoundedRect(box, 4, 4);
        if (on) {
            p->setFont(iconFont(16));
            p->setPen(Qt::white);
            p->drawText(box, Qt::AlignCenter, glyphText(QStringLiteral("check")));
        }
        const QString source = index.data(Qt::UserRole).toString();
        // The fallback icon, kept for a source that matches neither test below.
        QString glyph = QStringLiteral("games");
        QColor color = Vexo::lilac;
        if (source == QLatin1String("steam")) {
            glyph = QStringLiteral("cloud_done");
            color = Vexo::purpleHi;
        } else if (source == QLatin1String("xbox")) {
            glyph = QStringLiteral("sports_esports");
            color = Vexo::ok;
        }
        const QRectF icon(r.right() - 30, r.center().y() - 10, 20, 20);
        p->setFont(iconFont(20));
        p->setPen(color);
        p->drawText(icon, Qt::AlignCenter, glyphText(glyph));
        const QFont f = vFont(14);
        p->setFont(f);
        p->setPen(Vexo::text);
        // The name starts 12 after the box and ends 8 before the icon, which makes up the 20 taken
        // off. In a 480 wide row that is 38 to 441, so longer names are elided at 403.
        const QRectF text(box.right() + 12, r.top(), icon.left() - box.right() - 20, r.height());
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, int(text.width())));
        p->restore();
    }
};
} // namespace

// ---- dialog ----

GameImportDialog::GameImportDialog(QWidget *parent, QList<ScannedGame> games)
    : VexoModal(parent), m_model(new GamePickModel(std::move(games), this))
{
    setObjectName(QStringLiteral("gameImportDialog"));
    // The content's fixed width of 480 plus the layout's 24 margins on both sides; change the
    // three together.
    setCardWidth(480 + 48);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    // This counts all games found, ticked or not, and is set once, while the "selected" label
    // below follows the ticks.
    auto *title = vLabel(QStringLiteral("Found ") +
                             countText(m_model->rowCount(), QStringLiteral("game"), QStringLiteral("games")),
                         TextRole::titleLarge);
    title->setObjectName(QStringLiteral("gameImportTitle"));
    col->addWidget(title);

    auto *content = new QWidget;
    content->setFixedSize(480, 420);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    auto *countRow = new QHBoxLayout;
    m_count = vLabel(QString(), TextRole::muted);
    m_count->setObjectName(QStringLiteral("gameImportCount"));
    m_toggle = new QPushButton(QStringLiteral("Toggle all"));
    m_toggle->setObjectName(QStringLiteral("gameImportToggle"));
    setButtonKind(m_toggle, ButtonKind::text);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    countRow->addWidget(m_toggle);
    inner->addLayout(countRow);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("gameImportList"));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is passed as the parent to free
    // it.
    m_list->setItemDelegate(new PickDelegate(m_list));
    // Holds because PickDelegate returns the same size hint for every row; a delegate with varying
    // heights would need this turned off.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The hover fill in PickDelegate depends on the view following the mouse with no button held.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    inner->addWidget(m_list, 1);
    col->addWidget(content);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("gameImportCancel"));
    setButtonKind(cancel, ButtonKind::text);
    m_import = new QPushButton;
    m_import->setObjectName(QStringLiteral("gameImportGo"));
    row->addWidget(cancel);
    row->addWidget(m_import);
    // Push buttons in a dialog are auto-default, so without this the Return key could press one of
    // them.
    for (QPushButton *b : {m_toggle, cancel, m_import})
        b->setAutoDefault(false);
    col->addLayout(row);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) { m_model->flip(i.row()); });
    connect(m_model, &GamePickModel::selectionChanged, this, &GameImportDialog::refresh);
    connect(m_toggle, &QPushButton::clicked, this, &GameImportDialog::toggleAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting needs at least one tick, checked here as well as through the button's enabled
    // state, so an accepted dialog does not yield an empty list.
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_model->selectedCount() > 0)
            accept();
    });
    // The count label and import button were created without text and no signal has come yet, so
    // the first fill is made by hand.
    refresh();
}

void GameImportDialog::refresh()
{
    const int k = m_model->selectedCount();
    m_count->setText(QStringLiteral("%1 selected").arg(k));
    m_import->setText(QStringLiteral("Import %1").arg(k));
    m_import->setEnabled(k >= 1);
}

// Ticks everything unless every row is ticked already, and only then clears all. With 3 of 5
// ticked the first press gives 5, the next gives 0.
void GameImportDialog::toggleAll() { m_model->setAll(m_model->selectedCount() != m_model->rowCount()); }

QList<ScannedGame> GameImportDialog::picked() const
{
    // The copies keep the order of the list, and the model's own games stay unchanged.
    QList<ScannedGame> out;
    for (const ScannedGame &g : m_model->games())
        if (g.selected)
            out << g;
    return out;
}

QCoro::Task<std::optional<QList<ScannedGame>>> pickGames(QWidget *parent, QList<ScannedGame> games)
{
    auto *dlg = new GameImportDialog(parent, std::move(games));
    std::optional<QList<ScannedGame>> out;
    // The games are copied out while the accepted signal is being handled, so dlg is not touched
    // once the modal run has ended. Capturing out by reference works because it lives in this
    // coroutine's frame, which lasts through the await below. Without the signal it stays nullopt.
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &out] { out = dlg->picked(); });
    auto pending31 = runModal(dlg);
    co_await std::move(pending31);
    co_return out;
}

} // namespace vexo
