/*
 * Paints build cards and arranges them in the panel of a project page. The panel makes its widgets
 * once; setProject then colours them and setBuilds replaces the row of cards. Each card copies the
 * accent held at that moment, so setProject has to run before setBuilds. A card keeps its own copy
 * of the build and draws itself through a picture cache shared by the cards. Clicks are split by
 * position into two signals, which the panel sends on together with the card's build.
 */
#include "ui/projects/project_builds_panel.h"

#include "core/count_text.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/kept_pictures.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/projects/panel_caption.h"
#include "ui/projects/project_page_data.h"
#include "ui/projects/project_paint.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Inset of the card's contents from its edges. addTaskRect and paintCard both measure from it, so
// the click area and the drawn text move together.
constexpr int kPad = 9;

QColor stateColor(const AppBuild &b) { return b.released ? Vexo::ok : Vexo::warn; }

QString previewEmpty(const AppBuild &b)
{
    return b.released ? QStringLiteral("No changelog.") : QStringLiteral("No changelog yet.");
}
} // namespace

BuildCard::BuildCard(AppBuild build, int openTasks, QColor accent, QWidget *parent)
    : QWidget(parent), m_build(std::move(build)), m_openTasks(openTasks), m_accent(std::move(accent))
{
    setObjectName(QStringLiteral("buildCard"));
    setFixedSize(230, 92);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_build.label());
}

// Where "+ task" is drawn and clicked, measured from the lower right corner. With a 14 px line the
// top is 92 - 9 - 14 + 3 = 72, so the text reaches 3 px into the padding.
QRect BuildCard::addTaskRect() const
{
    // The null rectangle contains no point, so a click anywhere on a released card counts as a tap
    // on the card.
    if (m_build.released)
        return {};
    const QFontMetrics fm(vFont(10.5, QFont::Bold));
    const int w = fm.horizontalAdvance(QStringLiteral("+ task")) + 4;
    const int h = fm.height();
    return QRect(width() - kPad - w, height() - kPad - h + 3, w, h);
}

// Makes the same choices as paintCard, in nearly the same order, but without eliding or clipping.
// A change to what the card draws has to be made here too.
QStringList BuildCard::texts() const
{
    QStringList out{m_build.label(), m_build.platform, buildStateText(m_build)};
    const ChangelogPreview p = changelogPreview(m_build);
    if (p.lines.isEmpty())
        out << previewEmpty(m_build);
    for (const QString &l : p.lines)
        out << QStringLiteral("\u2022 ") + l;
    if (!p.more.isEmpty())
        out << p.more;
    if (!m_build.released)
        out << taskCountText(m_openTasks) << QStringLiteral("+ task");
    return out;
}

namespace {
// The cards' kept pictures: a page shows a few dozen, and every reload repaints them.
KeptPictures &cardPictures()
{
    static KeptPictures kept;
    // A static initialiser runs once, so the budget is set on the first call and later calls just
    // return the cache. The product is 12,288,000, reckoned for pictures a little larger than the
    // 230 × 92 card; at a device pixel ratio of 2 each picture has four times the pixels.
    static const bool budgeted = [] {
        kept.setBudget(qint64(128) * 240 * 100 * 4);
        return true;
    }();
    Q_UNUSED(budgeted);
    return kept;
}
} // namespace

// Looks the card up by a key made of the values it draws. The separator 0x1F keeps neighbouring
// parts apart: a task count of 1 followed by 23 cannot read like 12 followed by 3.
void BuildCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A card whose build, task count, accent and hover are as before is copied from its picture.
    const QString key = rowPictureKey(m_build.toRow()) + QChar(0x1f) + QString::number(m_openTasks) + QChar(0x1f) +
                        QString::number(m_accent.rgba()) + (m_hover ? QStringLiteral(" hover") : QString());
    // paintCard places everything from (0, 0), so the painter is first moved to the corner of the
    // box it is given.
    auto paint = [this](QPainter &q, const QRectF &box) {
        q.translate(box.topLeft());
        paintCard(q);
    };
    // When the cache does not draw the card, it is painted straight onto the widget instead of
    // staying blank.
    if (!cardPictures().draw(p, QRectF(rect()), Qt::transparent, devicePixelRatioF(), key, paint))
        paintCard(p);
}

// Runs for the cached picture as well as for direct painting. Any further member it reads must
// also go into the key in paintEvent, or a stale picture would be shown.
void BuildCard::paintCard(QPainter &p) const
{
    const QColor sc = stateColor(m_build);
    // QColor::lighter darkens for factors below 100, so hovering darkens the card slightly in the
    // light theme (97) and brightens it in the dark one (118).
    paintFramedBox(p, rect(), 10, m_hover ? Vexo::bg2.lighter(Vexo::light ? 97 : 118) : Vexo::bg2,
                   withAlphaF(sc, 0.45));

    // Row: label chip, platform, state.
    const QFont chipFont = vFont(10.5, QFont::ExtraBold);
    const QFontMetrics cf(chipFont);
    const QString label = m_build.label();
    // The chip is as wide as its text plus 6 px on either side, and one pixel taller than the line
    // at top and bottom.
    const QRectF chip(kPad, kPad, cf.horizontalAdvance(label) + 12, cf.height() + 2);
    p.setPen(QPen(withAlphaF(sc, 0.55), 1));
    p.setBrush(withAlphaF(sc, 0.15));
    p.drawRoundedRect(chip, 5, 5);
    p.setFont(chipFont);
    p.setPen(sc);
    drawShapedLine(p, chip, Qt::AlignHCenter, label);
    const QFont stateFont = vFont(9, QFont::Bold);
    const QString state = buildStateText(m_build);
    const int stateW = QFontMetrics(stateFont).horizontalAdvance(state);
    p.setFont(stateFont);
    drawShapedLine(p, QRectF(width() - kPad - stateW, chip.top(), stateW, chip.height()), Qt::AlignRight, state);
    const QFont platFont = vFont(10);
    const double platX = chip.right() + 6;
    // The platform gets what is left between chip and state. With a 60 px chip and a 50 px state,
    // platX is 9 + 60 + 6 = 75 and the room 230 - 9 - 50 - 6 - 75 = 90. A long label can make this
    // negative, hence the qMax below.
    const int platW = int(width() - kPad - stateW - 6 - platX);
    p.setFont(platFont);
    p.setPen(Vexo::faint);
    drawShapedLine(p, QRectF(platX, chip.top(), qMax(0, platW), chip.height()), Qt::AlignLeft,
                   elidedLine(platFont, m_build.platform, qMax(0, platW)));

    // Changelog preview, clipped above the bottom row.
    const double bottomH = m_build.released ? 0 : addTaskRect().height() - 3;
    // Ends exactly where the bottom row starts. With a 14 px line bottomH is 11, so the preview
    // stops at 92 - 9 - 11 = 72, the top of addTaskRect. A released card has no bottom row and
    // uses the full height down to the padding.
    const QRectF preview(kPad, chip.bottom() + 5, width() - 2 * kPad, height() - kPad - bottomH - chip.bottom() - 5);
    p.save();
    // The lines below are not counted against the room, so the clip cuts off what does not fit.
    // The save and restore around it keep the clip away from the bottom row.
    p.setClipRect(preview);
    const QFont entryFont = vFont(10.5);
    const QFontMetrics ef(entryFont);
    double y = preview.top();
    const ChangelogPreview cp = changelogPreview(m_build);
    p.setFont(entryFont);
    p.setPen(Vexo::muted);
    if (cp.lines.isEmpty()) {
        drawShapedLine(p, QRectF(preview.left(), y, preview.width(), ef.height()), Qt::AlignLeft,
                       previewEmpty(m_build));
    } else {
        for (const QString &l : cp.lines) {
            drawShapedLine(p, QRectF(preview.left(), y, preview.width(), ef.height()), Qt::AlignLeft,
                           elidedLine(entryFont, QStringLiteral("\u2022 ") + l, int(preview.width())));
            // Lines sit one pixel closer than the font height, to fit more into the small preview.
            y += ef.height() - 1;
        }
        if (!cp.more.isEmpty()) {
            p.setFont(vFont(9.5, QFont::Bold));
            p.setPen(Vexo::faint);
            drawShapedLine(p, QRectF(preview.left(), y, preview.width(), ef.height()), Qt::AlignLeft, cp.more);
        }
    }
    p.restore();

    if (!m_build.released) {
        const QRect add = addTaskRect();
        // Shares top and height with the "+ task" rectangle, so the count and the button stand on
        // one line.
        const QRectF line(kPad, add.top(), width() - 2 * kPad, add.height());
        paintGlyph(p, QRectF(line.left(), line.top(), 12, line.height()), 0xE92D, 11, m_accent);
        p.setFont(vFont(10));
        p.setPen(m_accent);
        drawShapedLine(p, QRectF(line.left() + 14, line.top(), line.width() / 2, line.height()), Qt::AlignLeft,
                       taskCountText(m_openTasks));
        p.setFont(vFont(10.5, QFont::Bold));
        drawShapedLine(p, add, Qt::AlignHCenter, QStringLiteral("+ task"));
    }
}

// Acts on release, so moving off the card before letting go cancels the click.
void BuildCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    if (addTaskRect().contains(e->position().toPoint()))
        Q_EMIT addTaskTapped();
    else
        Q_EMIT tapped();
}

void BuildCard::enterEvent(QEnterEvent *)
{
    // Hover is part of the picture key: the repaint asked for here uses a different picture from
    // the card at rest.
    m_hover = true;
    update();
}

void BuildCard::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

ProjectBuildsPanel::ProjectBuildsPanel(QWidget *parent) : PanelBox(14, parent)
{
    setObjectName(QStringLiteral("buildsPanel"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    m_icon = new GlyphView(pageglyph::rocket, 15, accent());
    head->addWidget(m_icon);
    head->addSpacing(6);
    head->addWidget(panelCaption(QStringLiteral("BUILDS & RELEASES")));
    head->addSpacing(8);
    // The colour is passed as a function because no project has been set yet when the panel is
    // built.
    m_inProgress = pageText(QString(), 11, QFont::Normal, [this] { return accent(); });
    m_inProgress->setObjectName(QStringLiteral("buildsInProgress"));
    head->addWidget(m_inProgress);
    head->addStretch(1);
    m_new = new QPushButton(QStringLiteral("New build"));
    m_new->setObjectName(QStringLiteral("newBuild"));
    m_new->setCursor(Qt::PointingHandCursor);
    m_new->setIconSize(QSize(16, 16));
    head->addWidget(m_new);
    col->addLayout(head);

    m_empty = pageText(QStringLiteral("Track a release here \u2014 version, changelog, and tasks linked to it."), 11.5,
                       QFont::Normal, [] { return Vexo::faint; });
    m_empty->setObjectName(QStringLiteral("buildsEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(2, 0, 0, 4);
    col->addWidget(m_empty);

    m_scroll = kit::sideScroller();
    m_scroll->setObjectName(QStringLiteral("buildsRow"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    // The cards go into this layout inside the scroll area's widget, so the row can grow wider
    // than the panel and scroll sideways.
    m_row = new QHBoxLayout(holder);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    m_scroll->setWidget(holder);
    col->addWidget(m_scroll);
    connect(m_new, &QPushButton::clicked, this, &ProjectBuildsPanel::newBuildRequested);
}

void ProjectBuildsPanel::setProject(const Project &p)
{
    m_accent = QColor::fromRgba(p.color());
    setAccent(m_accent);
    m_icon->setColor(m_accent);
    m_inProgress->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(m_accent)));
    m_new->setIcon(glyphIconOf(pageglyph::add, m_accent));
    m_new->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                        " font-size: 12px; padding: 4px 8px; border-radius: 8px; }"
                                        "QPushButton:hover { background: %2; }")
                             .arg(cssColor(m_accent), cssColor(withAlphaF(m_accent, 0.1))));
}

// Rebuilds the whole row from the given lists. It reads m_accent for the new cards and counts each
// build's tasks among openTodos.
void ProjectBuildsPanel::setBuilds(const QList<AppBuild> &builds, const QList<Todo> &openTodos)
{
    const QList<AppBuild> progress = buildsInProgress(builds), released = buildsReleased(builds);
    m_inProgress->setText(progress.isEmpty() ? QString()
                                             : groupedCount(progress.size()) + QStringLiteral(" in progress"));
    m_inProgress->setVisible(!progress.isEmpty());
    // Empties the row first, because the cards, the "more" line and the stretch are all added anew
    // below.
    kit::clearLayout(m_row);
    const QList<AppBuild> all = progress + released;
    // At most kRowPage cards are made, however long the list is. Builds in progress come first, so
    // they are the last to be left out.
    for (const AppBuild &b : all.mid(0, kRowPage)) {
        // Tasks are linked by build id; a build without an id has none, and the check also guards
        // the dereference.
        const int open = b.id ? int(tasksOf(openTodos, *b.id).size()) : 0;
        auto *card = new BuildCard(b, open, m_accent);
        // Captures the build by value, since the loop's reference ends long before a tap arrives.
        connect(card, &BuildCard::tapped, this, [this, b] { Q_EMIT buildTapped(b); });
        connect(card, &BuildCard::addTaskTapped, this, [this, b] { Q_EMIT addTaskRequested(b); });
        m_row->addWidget(card);
    }
    // Receives the number of builds left out, which is zero or negative when all of them fit. A
    // null result adds no line.
    if (QLabel *more = moreRowsLine(all.size() - kRowPage))
        m_row->addWidget(more);
    // Takes up the spare width, so a few cards stay at the left instead of spreading out.
    m_row->addStretch(1);
    const bool none = builds.isEmpty();
    m_empty->setVisible(none);
    m_scroll->setVisible(!none);
    // Room for the sideways scroll bar under the cards when they overflow.
    m_scroll->setFixedHeight(92 + 12);
}

// Walks the layout instead of keeping a second list. The stretch has no widget and the "more" line
// is a plain label, so the cast gives null for both and they are skipped.
QList<BuildCard *> ProjectBuildsPanel::cards() const
{
    QList<BuildCard *> out;
    for (int i = 0; i < m_row->count(); ++i)
        if (auto *c = qobject_cast<BuildCard *>(m_row->itemAt(i)->widget()))
            out << c;
    return out;
}

} // namespace vexo
