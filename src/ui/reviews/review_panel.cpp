/*
 * Shows the totals of one month or year as a grid of tiles, with controls to change the period.
 * Mode and anchor together name the period; changing either one starts compute(), which shows the
 * busy page, reads the rows and hands them to layoutTiles(). Reads can overlap, so a generation
 * number decides which result may be shown. A resize only arranges the rows already held and reads
 * nothing.
 */
#include "ui/reviews/review_panel.h"

#include "core/clock.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

class ReviewTile : public QFrame {
public:
    ReviewTile(const QString &label, const QString &value)
    {
        setObjectName(QStringLiteral("reviewTile"));
        // The rule is tied to the object name because a style sheet also reaches child widgets,
        // and the labels inside are frames too: without the selector each would get its own border
        // and background.
        setStyleSheet(QStringLiteral("#reviewTile{background:%1;border:1px solid %2;border-radius:14px;}")
                          .arg(Vexo::panel.name(), Vexo::line.name()));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(12, 12, 12, 12);
        col->addStretch(1);
        auto *v = vLabel(value);
        v->setObjectName(QStringLiteral("reviewValue"));
        setCssFont(v, vFont(20, QFont::ExtraBold));
        v->setAlignment(Qt::AlignCenter);
        auto *l = vLabel(label, TextRole::muted);
        setCssFont(l, vFont(11));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        col->addWidget(v);
        col->addWidget(l);
        col->addStretch(1);
    }
};

} // namespace

ReviewPanel::ReviewPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reviewPanel"));
    const QDate today = Clock::current().date();
    m_anchor = QDate(today.year(), today.month(), 1);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto *controls = new QHBoxLayout;
    controls->addStretch(1);
    m_monthBtn = new QPushButton(QStringLiteral("Month"));
    m_yearBtn = new QPushButton(QStringLiteral("Year"));
    m_yearBtn->setObjectName(QStringLiteral("reviewYear"));
    for (QPushButton *b : {m_monthBtn, m_yearBtn}) {
        b->setCheckable(true);
        // Inside a dialog, push buttons become auto-default, and Enter could then switch the
        // period.
        b->setAutoDefault(false);
        controls->addWidget(b);
    }
    connect(m_monthBtn, &QPushButton::clicked, this, [this] { setMode(ReviewMode::month); });
    connect(m_yearBtn, &QPushButton::clicked, this, [this] { setMode(ReviewMode::year); });
    controls->addSpacing(16);
    m_prev = vIconButton(QStringLiteral("chevron_left"), 22, QStringLiteral("Previous"));
    m_prev->setObjectName(QStringLiteral("reviewPrevious"));
    m_next = vIconButton(QStringLiteral("chevron_right"), 22, QStringLiteral("Next"));
    m_caption = vLabel(QString());
    // The fixed width keeps the arrows in place when the caption changes length, as from "May
    // 2026" to "September 2026".
    m_caption->setFixedWidth(140);
    m_caption->setAlignment(Qt::AlignCenter);
    setCssFont(m_caption, vFont(14, QFont::Bold));
    controls->addWidget(m_prev);
    controls->addWidget(m_caption);
    controls->addWidget(m_next);
    controls->addStretch(1);
    col->addLayout(controls);
    connect(m_prev, &QToolButton::clicked, this, [this] { shift(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { shift(1); });

    m_body = new QStackedWidget;
    auto *busy = new QProgressBar;
    // A range of 0 to 0 makes the bar show endless activity instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(22, 22);
    auto *busyPage = new QWidget;
    auto *bl = new QVBoxLayout(busyPage);
    bl->addWidget(busy, 0, Qt::AlignCenter);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(10);
    QScrollArea *scroll = kit::scrollArea(m_grid, nullptr, true);
    // The order matters: compute() selects page 0 while reading and page 1 for the tiles.
    m_body->addWidget(busyPage);
    m_body->addWidget(scroll);
    col->addWidget(m_body, 1);
    // This comes last because it sets the buttons and starts the first read, which uses the
    // caption and the stacked pages created above.
    setMode(ReviewMode::month);
}

int ReviewPanel::tileCount() const { return m_gridLayout->count(); }

void ReviewPanel::setMode(ReviewMode mode)
{
    m_mode = mode;
    // A checkable button flips its own state when clicked, so both are set here; otherwise
    // clicking the active mode would leave it unchecked.
    m_monthBtn->setChecked(mode == ReviewMode::month);
    m_yearBtn->setChecked(mode == ReviewMode::year);
    setButtonKind(m_monthBtn, mode == ReviewMode::month ? ButtonKind::filled : ButtonKind::outlined);
    setButtonKind(m_yearBtn, mode == ReviewMode::year ? ButtonKind::filled : ButtonKind::outlined);
    runLogged(compute());
}

void ReviewPanel::shift(int step)
{
    m_anchor = reviewShift(m_mode, m_anchor, step);
    runLogged(compute());
}

QCoro::Task<> ReviewPanel::compute()
{
    m_busy = true;
    m_caption->setText(reviewCaption(m_mode, m_anchor));
    m_body->setCurrentIndex(0);
    // Each run takes its own number. If "Next" is clicked twice and the runs get 5 and 6, run 5
    // finds 6 after its read and stops, whichever read finishes first. It leaves m_busy set, and
    // run 6 clears it.
    const quint64 mine = ++m_generation;
    QPointer<ReviewPanel> self(this);
    ReviewRows rows;
    try {
        rows = co_await loadReviewRows(m_mode, m_anchor);
    } catch (const std::exception &e) {
        // A failed read becomes a single row with the message, so it passes through the same
        // generation check and grid as real totals.
        rows = {{QStringLiteral("Couldn't read the totals"), QString::fromUtf8(e.what())}};
    }
    // Only the computation started last may show its rows.
    if (!self || mine != m_generation)
        co_return;
    m_rows = std::move(rows);
    m_busy = false;
    // Zero matches no real column count, so the tiles are built anew; with the same number of
    // rows, layoutTiles() would otherwise only adjust heights and leave the old values showing. It
    // is reset after the read because a resize during the wait may have set it again.
    m_columns = 0;
    layoutTiles();
    m_body->setCurrentIndex(1);
}

void ReviewPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutTiles();
}

void ReviewPanel::layoutTiles()
{
    // At 800 pixels this gives 4 columns. The height is then 800 - 20 - 30 = 750, divided by 4 in
    // whole numbers to 187, and by 1.75 to 106. Narrow panels keep 2 columns, wide ones stop at 5,
    // and no tile is lower than 72.
    const int columns = std::clamp(width() / 190, 2, 5);
    // Tiles are 1.75 times as wide as high.
    const int tileHeight = qMax(72, int((width() - 20 - (columns - 1) * 10) / columns / 1.75));
    // While the column count holds, dragging the window edge only changes tile heights, which
    // avoids rebuilding the widgets at every resize.
    if (columns == m_columns && m_gridLayout->count() == m_rows.size()) {
        for (int i = 0; i < m_gridLayout->count(); ++i)
            m_gridLayout->itemAt(i)->widget()->setFixedHeight(tileHeight);
        return;
    }
    m_columns = columns;
    kit::clearLayout(m_gridLayout);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *tile = new ReviewTile(m_rows[i].first, m_rows[i].second);
        tile->setFixedHeight(tileHeight);
        m_gridLayout->addWidget(tile, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    m_gridLayout->setRowStretch(int((m_rows.size() + columns - 1) / columns), 1);
}

} // namespace vexo
