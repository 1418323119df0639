/*
 * Shows the picked games as tiles that launch on a click, or a single button that opens the picks
 * dialog when there are none. apply() rebuilds the block from the snapshot, and pickGames() takes
 * the launchers and current picks from that same snapshot. In the dialog a list model holds the
 * ticked ids and enforces the limit, and Save joins them into one setting. The tiles are not
 * touched by the dialog itself; they change with the next apply().
 */
#include "ui/dashboard/blocks/gaming_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/editors/editor_frame.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/show_snack.h"

#include "ui/dashboard/blocks/quick_launch_tile.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

GamingBlock::GamingBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 6); }

void GamingBlock::apply(const SnapshotPtr &s)
{
    // Kept because pickGames() runs later, from a click, and needs the launchers and picks this
    // view was built from.
    m_s = s;
    clearLayout(m_body);
    if (s->picks.isEmpty()) {
        // With nothing picked, the button's text depends on whether there are launchers to choose
        // from, but both texts open the same dialog.
        m_body->addStretch();
        auto *b =
            button(s->launchers.isEmpty() ? QStringLiteral("Scan your library in Gaming first")
                                          : QStringLiteral("Pick up to 3 games to launch from here"),
                   QStringLiteral("videogame_asset_rounded"), ButtonKind::outlined, [this] { runLogged(pickGames()); });
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(b);
        row->addStretch();
        m_body->addLayout(row);
        m_body->addStretch();
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (const Launcher &l : s->picks) {
        // The tile's callback can outlive the block's interest in it: launching may end after the
        // block is gone, so the message is shown only if the guarded pointer is still set. The
        // launcher is captured by value, as the loop variable ends with each round.
        QPointer<GamingBlock> self(this);
        auto *tile = new QuickLaunchTile(l.name, AppDb::resolveAsset(l.imagePath), [self, l] {
            if (const auto err = launchGame(l); err && self)
                showSnack(self, *err);
        });
        tile->setToolTip(QStringLiteral("Launch ") + l.name);
        row->addWidget(tile, 1);
        row->addSpacing(8);
    }
    // The stretch factor gives the tiles the height that is left over, which keeps the link below
    // at its own size.
    m_body->addLayout(row, 1);
    auto *change = text(QStringLiteral("Change picks →"), 11.5, VColor::purpleHi, QFont::DemiBold);
    onTap(change, [this] { runLogged(pickGames()); });
    m_body->addWidget(change);
}

namespace {

// The launchers with a tick each; at most three are ticked at a time.
class PickModel : public QAbstractListModel {
public:
    static constexpr int kMaxPicks = 3;
    PickModel(QList<Launcher> all, QList<qint64> chosen, QObject *parent)
        : QAbstractListModel(parent), m_all(std::move(all)), m_chosen(std::move(chosen))
    {
    }
    // The ids stand in the order they were ticked, not in the order of the list.
    const QList<qint64> &chosen() const { return m_chosen; }
    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_all.size()); }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Rows can be ticked but not selected, and no editor flag is set because the tick is the
        // only thing to change.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_all.size())
            return {};
        const Launcher &l = m_all[index.row()];
        // The name and the source share one text on two lines, so no delegate is needed for the
        // second line.
        if (role == Qt::DisplayRole)
            return l.name + QStringLiteral("\n") + l.source;
        // A launcher without an id cannot be stored as a pick, so it reads as unticked, and
        // setData() refuses to tick it.
        if (role == Qt::CheckStateRole)
            return l.id && m_chosen.contains(*l.id) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || !m_all[index.row()].id)
            return false;
        const qint64 id = *m_all[index.row()].id;
        if (Qt::CheckState(value.toInt()) == Qt::Checked) {
            // Refuses a fourth tick or a repeated id and leaves the list as it was. With 4, 9 and
            // 2 chosen, ticking 7 returns false; once 9 is unticked, the same tick gives 4, 2, 7.
            if (m_chosen.size() >= kMaxPicks || m_chosen.contains(id))
                return false;
            m_chosen << id;
        } else {
            m_chosen.removeAll(id);
        }
        // The view repaints the box on this signal, so it is sent only after the list has really
        // changed.
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    QList<Launcher> m_all;
    QList<qint64> m_chosen;
};

} // namespace

namespace {

// The picks as an editor: the ticks are its fields, and "Save" stores them.
class PicksDialog : public EditorFrame {
public:
    PicksDialog(QWidget *parent, const QList<Launcher> &all, const QList<qint64> &chosen)
        : EditorFrame(parent, QStringLiteral("Quick-launch games"), 440)
    {
        setObjectName(QStringLiteral("gamePicksDialog"));
        content()->addWidget(text(all.isEmpty() ? QStringLiteral("No installed games yet - scan your library in the "
                                                                 "Gaming section first.")
                                                : QStringLiteral("Pick up to 3 installed games to launch from the "
                                                                 "dashboard."),
                                  12, VColor::muted));
        // Every installed game, however many a scan found: a checkable list over the launchers.
        m_model = new PickModel(all, chosen, this);
        auto *list = new QListView;
        list->setObjectName(QStringLiteral("gamePickList"));
        // Each row has the same two-line shape, so the view can measure one row instead of all of
        // them, which matters with a large library.
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setFrameShape(QFrame::NoFrame);
        list->setFixedHeight(340);
        list->setModel(m_model);
        content()->addWidget(list);
        addCancelAction();
        connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
        fitContent();
    }

protected:
    // Adds the ticked ids to the frame's own state, so that ticks count as part of what is being
    // edited. The order counts too: unticking 4 and ticking it again turns 4, 9 into 9, 4, which
    // is a different state.
    QStringList editState() const override
    {
        QStringList state = EditorFrame::editState();
        for (qint64 id : m_model->chosen())
            state << QStringLiteral("pick=") + QString::number(id);
        return state;
    }

private:
    QCoro::Task<> save()
    {
        // The picks are stored as one comma-separated string in tick order, such as "4,9,2"; with
        // no ticks it is empty. The string is moved into the job, which therefore does not read
        // the model again.
        QStringList ids;
        for (qint64 id : m_model->chosen())
            ids << QString::number(id);
        auto job =
            commit([picks = ids.join(QLatin1Char(','))] { return settings::set(dash_settings::kGamePicks, picks); },
                   QStringLiteral("Could not save the picks"));
        co_await std::move(job);
    }

    PickModel *m_model;
};

} // namespace

QCoro::Task<> GamingBlock::pickGames()
{
    // Before the first snapshot there are no launchers to offer, so a call ends without a dialog.
    if (!m_s)
        co_return;
    // Picks without an id are left out, because the model keeps its ticks by id.
    QList<qint64> chosen;
    for (const auto &l : m_s->picks)
        if (l.id)
            chosen << *l.id;
    auto running = runModal(new PicksDialog(this, m_s->launchers, chosen));
    co_await std::move(running);
}

} // namespace vexo
