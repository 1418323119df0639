/*
 * Lets the user search for a game and pick one of its covers; the chosen cover's URL ends up in
 * m_chosen. search() turns the query into hits, shown as chips, and goes on to selectGame() for
 * the best match, which a click on a chip also calls. Both change the members first and then call
 * refresh(), which draws everything from them. Each counts a generation up before it waits, so an
 * answer overtaken by a newer request is dropped.
 */
#include "ui/widgets/art_picker_dialog.h"

#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

namespace {
constexpr int kTileMax = 128;
constexpr int kTileGap = 10;
} // namespace

// ---- covers ----

ArtCoverModel::ArtCoverModel(QObject *parent) : PickerThumbModel(Artwork::transferTimeoutMs(), parent) {}

// Both lists are filled in one pass, so a row has its thumbnail and its full image at the same
// index.
void ArtCoverModel::setCovers(QList<SgdbGrid> covers)
{
    m_covers = std::move(covers);
    QStringList thumbs, urls;
    for (const SgdbGrid &c : std::as_const(m_covers)) {
        thumbs << c.thumb;
        urls << c.url;
    }
    setRows(thumbs, urls);
}

namespace {
class CoverDelegate : public QAbstractItemDelegate {
public:
    CoverDelegate(ArtCoverModel *model, QObject *parent) : QAbstractItemDelegate(parent), m_model(model) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {kTileMax, kTileMax}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // Half the gap is trimmed from each side, so two neighbouring tiles together leave the
        // full 10 pixels between them.
        const QRectF cell = QRectF(opt.rect).adjusted(kTileGap / 2.0, kTileGap / 2.0, -kTileGap / 2.0, -kTileGap / 2.0);
        // The largest 2:3 cover that fits: a 118 by 180 cell gives min(118, 120) = 118, so the
        // cover is 118 by 177 and is then centred.
        const double w = qMin(cell.width(), cell.height() / 1.5);
        QRectF r(0, 0, w, w * 1.5);
        r.moveCenter(cell.center());
        QPainterPath clip;
        clip.addRoundedRect(r, 8, 8);
        // The clip rounds the corners of all that follows, the background, the thumbnail and the
        // hover tint, which therefore goes on top of the picture.
        p->setClipPath(clip);
        p->fillRect(r, Vexo::panel2);
        paintPickerThumb(*p, r, *m_model, index.row(), true, 20, 32);
        if (opt.state & QStyle::State_MouseOver)
            p->fillRect(r, withAlphaF(Vexo::purple, 0.18));
        // An 18 pixel circle, 4 pixels in from the top and right edges; the dark disc keeps the
        // white mark readable on a bright cover.
        const QRectF check(r.right() - 22, r.top() + 4, 18, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 0, 0, 140));
        p->drawEllipse(check);
        p->setFont(iconFont(16));
        p->setPen(Qt::white);
        p->drawText(check, Qt::AlignCenter, glyphText(QStringLiteral("check_circle")));
        p->restore();
    }

private:
    ArtCoverModel *m_model;
};
} // namespace

// ---- dialog ----

ArtPickerDialog::ArtPickerDialog(QWidget *parent, QString name) : VexoModal(parent)
{
    setObjectName(QStringLiteral("artPickerDialog"));
    setCardWidth(720);
    setCardMaxHeight(560);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(22, 18, 22, 14);
    col->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(vLabel(QStringLiteral("Choose cover art"), TextRole::titleLarge));
    titleRow->addStretch(1);
    auto *close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("artPickerClose"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    col->addLayout(titleRow);

    auto *searchRow = new QHBoxLayout;
    m_query = new QLineEdit(name);
    m_query->setObjectName(QStringLiteral("artPickerQuery"));
    m_query->setPlaceholderText(QStringLiteral("Search SteamGridDB\u2026"));
    m_query->addAction(glyphIcon(QStringLiteral("search"), VColor::muted), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_query, 1);
    m_searchBtn = new QPushButton(QStringLiteral("Search"));
    m_searchBtn->setObjectName(QStringLiteral("artPickerSearch"));
    // Enter in the query field already searches through returnPressed. In a dialog an auto-default
    // button would be clicked by the same key and start a second search.
    m_searchBtn->setAutoDefault(false);
    m_searchBtn->setMinimumWidth(92);
    // The spinner sits inside the button, in the middle; refresh() empties the button's text while
    // it turns, so the two do not overlap.
    auto *btnRow = new QHBoxLayout(m_searchBtn);
    btnRow->setContentsMargins(0, 0, 0, 0);
    m_searchSpin = new Spinner(16);
    m_searchSpin->hide();
    btnRow->addWidget(m_searchSpin, 0, Qt::AlignCenter);
    searchRow->addWidget(m_searchBtn);
    col->addLayout(searchRow);

    m_chipHost = new QWidget;
    m_chipHost->setAttribute(Qt::WA_TranslucentBackground);
    m_chipFlow = new FlowLayout(6, 6, false, m_chipHost);
    m_chipArea = kit::scrollArea(m_chipHost);
    m_chipArea->setObjectName(QStringLiteral("artPickerChips"));
    m_chipArea->setMaximumHeight(108);
    m_chipArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    col->addWidget(m_chipArea);

    m_coverStack = new QStackedWidget;
    auto *spinPage = new QWidget;
    auto *spinLay = new QVBoxLayout(spinPage);
    m_coverSpin = new Spinner(28);
    spinLay->addWidget(m_coverSpin, 0, Qt::AlignCenter);
    m_message = vLabel(QString(), TextRole::muted);
    m_message->setObjectName(QStringLiteral("artPickerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_model = new ArtCoverModel(this);
    // As many columns as fit with no tile wider than 128 pixels.
    m_grid = new PickerGrid(kTileMax, kTileGap, 1.5, 40);
    m_grid->setObjectName(QStringLiteral("artPickerGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CoverDelegate(m_model, m_grid));
    // The spinner page has to stay first, since refresh() selects it by index 0; the other two are
    // selected by pointer.
    m_coverStack->addWidget(spinPage);
    m_coverStack->addWidget(m_message);
    m_coverStack->addWidget(m_grid);
    m_coverStack->setMinimumHeight(300);
    col->addWidget(m_coverStack, 1);

    m_foot = vLabel(QStringLiteral("Click a cover to use it."), TextRole::faint);
    m_foot->setObjectName(QStringLiteral("artPickerFoot"));
    col->addWidget(m_foot);

    connect(m_query, &QLineEdit::returnPressed, this, [this] { runLogged(search()); });
    connect(m_searchBtn, &QPushButton::clicked, this, [this] { runLogged(search()); });
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    refresh();
    // The dialog opens with a search for the name it was given, so the user need not press
    // anything for the first results.
    runLogged(search());
}

// Draws the button, the chips and the cover area from the current members, so callers set all of
// those before they call it. The chips are made anew each time, which also moves the selected
// mark.
void ArtPickerDialog::refresh()
{
    m_searchBtn->setEnabled(!m_searching);
    m_searchBtn->setText(m_searching ? QString() : QStringLiteral("Search"));
    m_searchSpin->setVisible(m_searching);

    // Deleted later and not here, because a chip's own click can lead to this point through
    // selectGame().
    for (VFilterChip *c : std::as_const(m_chips))
        c->deleteLater();
    m_chips.clear();
    // takeAt() hands over the layout item, which must be deleted; the chip it held is a separate
    // object, already dealt with above.
    while (QLayoutItem *item = m_chipFlow->takeAt(0))
        delete item;
    for (int i = 0; i < m_hits.size() && i < kMaxChips; ++i) {
        const SgdbGame hit = m_hits[i];
        const QString label = hit.year ? QStringLiteral("%1 (%2)").arg(hit.name).arg(*hit.year) : hit.name;
        // Name and id must both match, so of two hits that share an id under different names only
        // the chosen one is marked.
        auto *chip = vFilterChip(
            Vexo::purple, label, [this, hit] { runLogged(selectGame(hit)); },
            m_selected && m_selected->id == hit.id && m_selected->name == hit.name, m_chipHost);
        chip->setObjectName(QStringLiteral("artPickerChip"));
        m_chipFlow->addWidget(chip);
        m_chips << chip;
    }
    m_chipArea->setVisible(!m_hits.isEmpty());

    if (m_loadingCovers) {
        m_coverStack->setCurrentIndex(0);
    } else if (m_coverList.isEmpty()) {
        // An empty hit list counts as "no results" only once the search has ended.
        m_message->setText(m_hits.isEmpty() && !m_searching
                               ? QStringLiteral("No results \u2014 try a different search.")
                               : QStringLiteral("No covers for this entry."));
        m_coverStack->setCurrentWidget(m_message);
    } else {
        m_coverStack->setCurrentWidget(m_grid);
    }
}

QCoro::Task<> ArtPickerDialog::search()
{
    // The number of this search; m_searchGen moves past it as soon as another one starts.
    const quint64 gen = ++m_searchGen;
    ++m_coversGen; // covers of the previous hits no longer belong here
    m_searching = true;
    m_hits.clear();
    m_coverList.clear();
    m_model->setCovers({});
    m_selected.reset();
    m_loadingCovers = false;
    // Shows the cleared, busy state before the wait, so no old cover can be clicked while the new
    // search runs.
    refresh();
    const QString text = m_query->text().trimmed();
    QPointer<ArtPickerDialog> self(this);
    auto pending22 = Artwork::searchGames(text);
    QList<SgdbGame> hits = co_await std::move(pending22);
    // A closed dialog, or a search started after this one, drops the answer.
    if (!self || gen != m_searchGen)
        co_return;
    // Newest first, and hits without a year last, as they count as -1: 2016, none, 1993 becomes
    // 2016, 1993, none. The stable sort leaves hits of the same year in the order they arrived.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SgdbGame &a, const SgdbGame &b) { return a.year.value_or(-1) > b.year.value_or(-1); });
    m_hits = hits;
    m_searching = false;
    refresh();
    // With no match the chips stay unselected and the user picks one.
    if (const auto best = Artwork::bestMatch(text, m_hits)) {
        auto pending23 = selectGame(*best);
        co_await std::move(pending23);
    }
}

// Loads the covers of one hit. The hit is taken by value because refresh() discards the chip whose
// callback held it, while it is still needed for the request.
QCoro::Task<> ArtPickerDialog::selectGame(SgdbGame hit)
{
    const quint64 gen = ++m_coversGen;
    m_selected = hit;
    m_loadingCovers = true;
    m_coverList.clear();
    m_model->setCovers({});
    refresh();
    QPointer<ArtPickerDialog> self(this);
    auto pending24 = Artwork::gridsFor(hit.id);
    QList<SgdbGrid> covers = co_await std::move(pending24);
    // Closed, or another hit was picked meanwhile: these covers are not wanted any more.
    if (!self || gen != m_coversGen)
        co_return;
    // Both lists get the same covers in the same order, since choose() uses the grid's row as an
    // index into m_coverList.
    m_coverList = covers;
    m_model->setCovers(covers);
    m_loadingCovers = false;
    refresh();
}

// Stores the full image's URL, not the thumbnail's, before accept() closes the dialog. A row
// outside the list is ignored and the dialog stays open.
void ArtPickerDialog::choose(int row)
{
    if (row < 0 || row >= m_coverList.size())
        return;
    m_chosen = m_coverList[row].url;
    accept();
}

QCoro::Task<std::optional<QString>> showArtPicker(QWidget *parent, QString name)
{
    // The dialog is created during this call, so its first search starts even before the returned
    // task is awaited.
    return runPicker(new ArtPickerDialog(parent, std::move(name)));
}

} // namespace vexo
