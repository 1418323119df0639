/*
 * Searches posters by title and kind and lets the user pick one from a grid. A search empties the
 * list, waits for the hits, sorts them by year and hands them to both the dialog and the grid's
 * model; a click then uses the row number to find the hit. The two lists must therefore hold the
 * same hits in the same order. What the dialog shows follows from the kind, the searching flag and
 * the hits, and refresh() has to run after a change to them. The first search starts as the dialog
 * is built.
 */
#include "ui/backlog/films/poster_picker_dialog.h"

#include "core/settings/films_settings.h"
#include "services/error_log.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/css_font.h"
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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

namespace {
constexpr int kTileMax = 128;
constexpr int kTileGap = 10;
// A tile 128 px wide is 209 px high, caption included.
constexpr double kRatio = 49.0 / 30.0; // height over width
} // namespace

// Newest first. A hit without a year counts as -1 and goes last: 2010, none, 2021 becomes 2021,
// 2010, none. The sort is stable, so hits of one year keep the order the search gave them.
QList<MediaHit> sortHitsByYear(QList<MediaHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const MediaHit &a, const MediaHit &b) { return a.year.value_or(-1) > b.year.value_or(-1); });
    return hits;
}

// A title "Alien" of 1979 reads "Alien (1979)"; without a year the title stands alone.
QString hitCaption(const MediaHit &h) { return h.year ? QStringLiteral("%1 (%2)").arg(h.title).arg(*h.year) : h.title; }

// ---- hits ----

PosterHitModel::PosterHitModel(QObject *parent) : PickerThumbModel(films_settings::kRequestTimeoutMs, parent) {}

void PosterHitModel::setHits(QList<MediaHit> hits)
{
    // Stored before setRows(), because the delegate reads the hits when the new rows are painted.
    // Both string lists are filled in hit order, so a row number means the same hit in each.
    m_hits = std::move(hits);
    QStringList thumbs, captions;
    for (const MediaHit &h : std::as_const(m_hits)) {
        thumbs << h.thumbUrl;
        captions << hitCaption(h);
    }
    setRows(thumbs, captions);
}

namespace {
// Paints one hit as a rounded card, with the picture on top and the caption below. It keeps no
// data of its own and looks the hit up in the model by row, so the model has to outlive its use.
class HitDelegate : public QAbstractItemDelegate {
public:
    HitDelegate(PosterHitModel *model, QObject *parent) : QAbstractItemDelegate(parent), m_model(model) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kTileMax + kTileGap, int(kTileMax * kRatio) + kTileGap};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const int row = index.row();
        // A row past the end of the hits is left unpainted rather than read out of bounds.
        if (row >= m_model->hits().size())
            return;
        const MediaHit &hit = m_model->hits()[row];
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // Half the gap comes off each side, so two neighbouring cards end up the full 10 px apart.
        const QRectF r = QRectF(opt.rect).adjusted(kTileGap / 2.0, kTileGap / 2.0, -kTileGap / 2.0, -kTileGap / 2.0);
        QPainterPath clip;
        clip.addRoundedRect(r, 9, 9);
        p->setClipPath(clip);
        p->fillRect(r, Vexo::bg2);

        const QFont cf = vFont(9.5);
        const QFontMetricsF cm(cf);
        // Room for two lines with 5 px above and 5 px below. It is reserved for a one-line caption
        // too, so the pictures in the grid line up.
        const double captionH = cm.height() * 2 + 10;
        const QRectF pic(r.left(), r.top(), r.width(), r.height() - captionH);
        paintPickerThumb(*p, pic, *m_model, row, false, 18, 20);

        // The caption: two lines at most, the second cut with an ellipsis.
        const QString caption = hitCaption(hit);
        const double w = r.width() - 10;
        const QStringList lines = elidedLines(caption, cf, w, 2, QTextOption::WrapAtWordBoundaryOrAnywhere);
        p->setFont(cf);
        p->setPen(Vexo::muted);
        double y = pic.bottom() + 5;
        for (const QString &l : lines) {
            p->drawText(QRectF(r.left() + 5, y, w, cm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += cm.height();
        }
        // Drawn last so the tint covers picture and caption alike, and still inside the clip so it
        // keeps the round corners.
        if (opt.state & QStyle::State_MouseOver)
            p->fillRect(r, withAlphaF(Vexo::purple, 0.16));
        p->restore();
    }

private:
    PosterHitModel *m_model;
};

} // namespace

// ---- dialog ----

PosterPickerDialog::PosterPickerDialog(QWidget *parent, QString text, QString kind)
    : VexoModal(parent), m_kind(kind == QLatin1String("Series") ? kind : QStringLiteral("Movie"))
{
    setObjectName(QStringLiteral("posterPickerDialog"));
    setCardWidth(720);
    setCardMaxHeight(540);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(vLabel(QStringLiteral("Choose poster"), TextRole::headlineSmall));
    titleRow->addStretch(1);
    auto *close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("posterPickerClose"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    col->addLayout(titleRow);
    col->addSpacing(10);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_query = new QLineEdit(text);
    m_query->setObjectName(QStringLiteral("posterPickerQuery"));
    m_query->setPlaceholderText(QStringLiteral("Search iTunes\u2026"));
    m_query->setFixedHeight(42);
    m_query->setFont(vFont(13.5));
    m_query->addAction(glyphIcon(QStringLiteral("search"), VColor::faint), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_query, 1);
    m_switch = new SegmentedControl(
        {{QStringLiteral("Movie"), QStringLiteral("Movie")}, {QStringLiteral("Series"), QStringLiteral("Series")}},
        SegmentedControl::Look{.height = 42, .radius = 8, .fontPx = 12.5, .sharedEdges = true});
    m_switch->setObjectName(QStringLiteral("posterPickerKind"));
    // m_kind fits one of the two segments by now: the constructor turns any kind other than
    // "Series" into "Movie".
    m_switch->setValue(m_kind);
    connect(m_switch, &SegmentedControl::chosen, this, &PosterPickerDialog::setKind);
    searchRow->addWidget(m_switch);
    m_searchBtn = new QPushButton(QStringLiteral("Search"));
    m_searchBtn->setObjectName(QStringLiteral("posterPickerSearch"));
    // Return in the query field already starts a search; an auto-default button in a dialog would
    // be pressed by the same key and start a second one.
    m_searchBtn->setAutoDefault(false);
    m_searchBtn->setFixedHeight(42);
    // Holds the button's size while its text is blank during a search.
    m_searchBtn->setMinimumWidth(92);
    // The layout puts the spinner in the middle of the button, where the text stands when no
    // search runs.
    auto *btnRow = new QHBoxLayout(m_searchBtn);
    btnRow->setContentsMargins(0, 0, 0, 0);
    m_searchSpin = new Spinner(15);
    m_searchSpin->hide();
    btnRow->addWidget(m_searchSpin, 0, Qt::AlignCenter);
    searchRow->addWidget(m_searchBtn);
    col->addLayout(searchRow);
    col->addSpacing(12);

    m_stack = new QStackedWidget;
    m_message = vLabel(QString(), TextRole::faint);
    m_message->setObjectName(QStringLiteral("posterPickerMessage"));
    setCssFont(m_message, vFont(13));
    m_message->setAlignment(Qt::AlignCenter);
    m_model = new PosterHitModel(this);
    m_grid = new PickerGrid(kTileMax, kTileGap, kRatio, 60);
    m_grid->setObjectName(QStringLiteral("posterPickerGrid"));
    m_grid->setModel(m_model);
    // The grid owns the delegate, while the dialog owns the model that both of them use.
    m_grid->setItemDelegate(new HitDelegate(m_model, m_grid));
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_grid);
    m_stack->setMinimumHeight(360);
    col->addWidget(m_stack, 1);

    connect(m_query, &QLineEdit::returnPressed, this, [this] { runLogged(search()); });
    connect(m_searchBtn, &QPushButton::clicked, this, [this] { runLogged(search()); });
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    refresh();
    // Searches for the text the dialog was opened with, so there is no need to press anything
    // first.
    runLogged(search());
}

// Sets each widget from the dialog's state and changes none of that state, so it can be called at
// any time. The message page serves both the wait and an empty result; the grid shows only when
// there are hits.
void PosterPickerDialog::refresh()
{
    m_searchBtn->setEnabled(!m_searching);
    m_searchBtn->setText(m_searching ? QString() : QStringLiteral("Search"));
    m_searchSpin->setVisible(m_searching);
    m_switch->setValue(m_kind);
    if (m_hits.isEmpty()) {
        m_message->setText(m_searching ? QStringLiteral("Searching\u2026") : QStringLiteral("No results."));
        m_stack->setCurrentWidget(m_message);
    } else {
        m_stack->setCurrentWidget(m_grid);
    }
}

QCoro::Task<> PosterPickerDialog::search()
{
    m_searching = true;
    // The old hits go at once from the dialog and the model, so a poster from the previous search
    // cannot be picked during the wait.
    m_hits.clear();
    m_model->setHits({});
    refresh();
    // The dialog may be closed and deleted before the answer comes; after the wait no member may
    // be touched until this has been checked.
    QPointer<PosterPickerDialog> self(this);
    // Searches are not cancelled: the one that ends last decides what is shown.
    auto find = MediaArt::search(m_query->text().trimmed(), m_kind, 20);
    QList<MediaHit> hits = co_await std::move(find);
    if (!self)
        co_return;
    // Sorted once, before the model gets its copy, which keeps the grid's rows in step with
    // m_hits.
    m_hits = sortHitsByYear(std::move(hits));
    m_model->setHits(m_hits);
    m_searching = false;
    refresh();
    Q_EMIT searched();
}

void PosterPickerDialog::setKind(const QString &kind)
{
    // Set before the search starts, because search() reads the kind when it sends its request.
    m_kind = kind;
    refresh();
    runLogged(search());
}

void PosterPickerDialog::choose(int row)
{
    // An invalid index has row -1, and a row may also lie past the current hits; both are ignored
    // and the dialog stays open.
    if (row < 0 || row >= m_hits.size())
        return;
    // The result is the poster's address, not the thumbnail's. It is stored before accept(), so it
    // is in place when the dialog reports that it is done.
    m_chosen = m_hits[row].posterUrl;
    accept();
}

// Not a coroutine itself: the dialog is built during the call and takes over both strings, and the
// caller awaits the task that runPicker() returns.
QCoro::Task<std::optional<QString>> showPosterPicker(QWidget *parent, QString text, QString kind)
{
    return runPicker(new PosterPickerDialog(parent, std::move(text), std::move(kind)));
}

} // namespace vexo
