#include "ui/backlog/films/poster_picker_dialog.h"

#include "core/settings/films_settings.h"
#include "ui/backlog/films/kind_switch.h"
#include "ui/gaming/gaming_widgets.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/grid_cells.h"
#include "ui/widgets/vexo_widgets.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vexo {

namespace {
constexpr int kTileMax = 128;
constexpr int kTileGap = 10;
constexpr double kRatio = 49.0 / 30.0; // height over width
} // namespace

QList<MediaHit> sortHitsByYear(QList<MediaHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const MediaHit &a, const MediaHit &b) { return a.year.value_or(-1) > b.year.value_or(-1); });
    return hits;
}

QString hitCaption(const MediaHit &h) { return h.year ? QStringLiteral("%1 (%2)").arg(h.title).arg(*h.year) : h.title; }

// ---- hits ----

PosterHitModel::PosterHitModel(QObject *parent) : QAbstractListModel(parent), m_network(new QNetworkAccessManager(this))
{
}

void PosterHitModel::setHits(QList<MediaHit> hits)
{
    beginResetModel();
    m_hits = std::move(hits);
    m_pixmaps.clear();
    m_states.clear();
    ++m_generation;
    endResetModel();
    for (int i = 0; i < m_hits.size(); ++i)
        fetch(i, m_generation);
}

int PosterHitModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_hits.size()); }

QVariant PosterHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return hitCaption(m_hits[index.row()]);
    return {};
}

void PosterHitModel::fetch(int row, quint64 generation)
{
    const QUrl url(m_hits[row].thumbUrl);
    if (!url.isValid() || url.host().isEmpty()) {
        m_states.insert(row, Thumb::broken);
        return;
    }
    QNetworkRequest req(url);
    req.setTransferTimeout(films_settings::kRequestTimeoutMs);
    QNetworkReply *reply = m_network->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply, row, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return; // thumbnails of an earlier search
        QPixmap pm;
        const bool ok = reply->error() == QNetworkReply::NoError && pm.loadFromData(reply->readAll());
        if (ok)
            m_pixmaps.insert(row, pm);
        m_states.insert(row, ok ? Thumb::ready : Thumb::broken);
        Q_EMIT dataChanged(index(row), index(row));
    });
}

namespace {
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
        if (row >= m_model->hits().size())
            return;
        const MediaHit &hit = m_model->hits()[row];
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = QRectF(opt.rect).adjusted(kTileGap / 2.0, kTileGap / 2.0, -kTileGap / 2.0, -kTileGap / 2.0);
        QPainterPath clip;
        clip.addRoundedRect(r, 9, 9);
        p->setClipPath(clip);
        p->fillRect(r, Vexo::bg2);

        const QFont cf = vFont(9.5);
        const QFontMetricsF cm(cf);
        const double captionH = cm.height() * 2 + 10;
        const QRectF pic(r.left(), r.top(), r.width(), r.height() - captionH);
        switch (m_model->thumbState(row)) {
        case PosterHitModel::Thumb::ready: {
            const QPixmap pm = m_model->thumb(row);
            const double s = qMin(pic.width() / pm.width(), pic.height() / pm.height());
            QRectF target(0, 0, pm.width() * s, pm.height() * s);
            target.moveCenter(pic.center());
            p->drawPixmap(target, pm, QRectF(pm.rect()));
            break;
        }
        case PosterHitModel::Thumb::loading: {
            QRectF spin(0, 0, 18, 18);
            spin.moveCenter(pic.center());
            p->setPen(QPen(Vexo::purpleHi, 2, Qt::SolidLine, Qt::RoundCap));
            p->drawArc(spin, 0, 270 * 16);
            break;
        }
        case PosterHitModel::Thumb::broken: {
            QRectF icon(0, 0, 20, 20);
            icon.moveCenter(pic.center());
            p->setFont(iconFont(20));
            p->setPen(Vexo::faint);
            p->drawText(icon, Qt::AlignCenter, glyphText(QStringLiteral("broken_image")));
            break;
        }
        }
        // The caption: two lines at most, the second cut with an ellipsis.
        const QString caption = hitCaption(hit);
        const double w = r.width() - 10;
        QTextLayout layout(caption, cf);
        QTextOption to;
        to.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(to);
        layout.beginLayout();
        QStringList lines;
        while (lines.size() < 2) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(w);
            lines << (lines.size() == 1 ? cm.elidedText(caption.mid(line.textStart()).simplified(), Qt::ElideRight, w)
                                        : caption.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        p->setFont(cf);
        p->setPen(Vexo::muted);
        double y = pic.bottom() + 5;
        for (const QString &l : lines) {
            p->drawText(QRectF(r.left() + 5, y, w, cm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += cm.height();
        }
        if (opt.state & QStyle::State_MouseOver)
            p->fillRect(r, withAlphaF(Vexo::purple, 0.16));
        p->restore();
    }

private:
    PosterHitModel *m_model;
};

class HitGrid : public QListView {
public:
    HitGrid()
    {
        setViewMode(QListView::IconMode);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setWrapping(true);
        setUniformItemSizes(true);
        setSpacing(0);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(true);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        setCursor(Qt::PointingHandCursor);
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QListView::resizeEvent(e);
        relayout();
    }
    // A page of a stack is sized when it is first shown, not before.
    void showEvent(QShowEvent *e) override
    {
        QListView::showEvent(e);
        relayout();
    }

private:
    void relayout()
    {
        const int cell = fitGridCells(this, kTileMax + kTileGap, 60).cell;
        const int tile = cell - kTileGap;
        const QSize grid(cell, int(std::lround(tile * kRatio)) + kTileGap);
        if (grid != gridSize())
            setGridSize(grid);
    }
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
    m_switch = new KindSwitch({{QStringLiteral("Movie"), QStringLiteral("Movie"), QString()},
                               {QStringLiteral("Series"), QStringLiteral("Series"), QString()}},
                              42);
    m_switch->setObjectName(QStringLiteral("posterPickerKind"));
    m_switch->setValue(m_kind);
    connect(m_switch, &KindSwitch::chosen, this, &PosterPickerDialog::setKind);
    searchRow->addWidget(m_switch);
    m_searchBtn = new QPushButton(QStringLiteral("Search"));
    m_searchBtn->setObjectName(QStringLiteral("posterPickerSearch"));
    m_searchBtn->setAutoDefault(false);
    m_searchBtn->setFixedHeight(42);
    m_searchBtn->setMinimumWidth(92);
    auto *btnRow = new QHBoxLayout(m_searchBtn);
    btnRow->setContentsMargins(0, 0, 0, 0);
    m_searchSpin = new GamingSpinner(15);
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
    m_grid = new HitGrid;
    m_grid->setObjectName(QStringLiteral("posterPickerGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new HitDelegate(m_model, m_grid));
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_grid);
    m_stack->setMinimumHeight(360);
    col->addWidget(m_stack, 1);

    connect(m_query, &QLineEdit::returnPressed, this, [this] { runLogged(search()); });
    connect(m_searchBtn, &QPushButton::clicked, this, [this] { runLogged(search()); });
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    refresh();
    runLogged(search());
}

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
    m_hits.clear();
    m_model->setHits({});
    refresh();
    QPointer<PosterPickerDialog> self(this);
    // Searches are not cancelled: the one that ends last decides what is shown.
    auto find = MediaArt::search(m_query->text().trimmed(), m_kind, 20);
    QList<MediaHit> hits = co_await std::move(find);
    if (!self)
        co_return;
    m_hits = sortHitsByYear(std::move(hits));
    m_model->setHits(m_hits);
    m_searching = false;
    refresh();
    Q_EMIT searched();
}

void PosterPickerDialog::setKind(const QString &kind)
{
    m_kind = kind;
    refresh();
    runLogged(search());
}

void PosterPickerDialog::choose(int row)
{
    if (row < 0 || row >= m_hits.size())
        return;
    m_chosen = m_hits[row].posterUrl;
    accept();
}

QCoro::Task<std::optional<QString>> showPosterPicker(QWidget *parent, QString text, QString kind)
{
    auto *dlg = new PosterPickerDialog(parent, std::move(text), std::move(kind));
    std::optional<QString> out;
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &out] { out = dlg->chosen(); });
    auto modal = runModal(dlg);
    co_await std::move(modal);
    co_return out;
}

} // namespace vexo
