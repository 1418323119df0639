/*
 * Draws the transcript's bubbles and handles the mouse over them. BubbleDelegate::geometry()
 * decides where the parts of a row lie, and painting, message heights, editor placement and hit
 * tests rest on it, so they move together. Rows are painted; one reply at a time gets a real
 * read-only text widget, opened by openTextAt() and remembered in m_editing, so that its text can
 * be selected. Animations come from comparing the model's now() with start times, and the view's
 * timer keeps repainting until the model reports that nothing is animating.
 */
#include "ui/assistant/message_views.h"

#include "ui/assistant/assistant_text.h"
#include "ui/assistant/transcript_model.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariantAnimation>
#include <cmath>

namespace vexo {

namespace {

constexpr int kPadX = 14;
constexpr int kPadY = 10;
constexpr int kToggle = 18; // the reasoning's toggle row
constexpr int kFolded = 4;  // the strip under a folded toggle
constexpr int kThinkingH = 40;

QFont replyFont() { return vFont(13.5); }
QFont smallItalic(double px)
{
    QFont f = vFont(px);
    f.setItalic(true);
    return f;
}

// Formats the blocks that exist at the time of the call, so it has to come after setPlainText(),
// which replaces them. A percent of 145 means 1.45 times the normal line height.
void setLineHeight(QTextDocument *doc, int percent)
{
    QTextCursor c(doc);
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
}

QColor surface() { return Vexo::panel; }

// Null when the view shows something other than a TranscriptModel, for instance a proxy; callers
// have to check.
const TranscriptModel *modelOf(const QModelIndex &index)
{
    return qobject_cast<const TranscriptModel *>(index.model());
}

// A row's height depends on where its text wraps, so sizeHint() measures at the viewport's width
// when the delegate's parent is a view, and falls back to the option's rectangle otherwise.
int rowWidth(const QObject *delegateParent, const QStyleOptionViewItem &option)
{
    if (auto *view = qobject_cast<const QAbstractItemView *>(delegateParent))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

BubbleDelegate::BubbleDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Measuring, painting and selecting all use this document, so font, line height and wrapping agree
// between them. The margin is 0 because geometry() adds the padding itself. The caller owns the
// result.
std::unique_ptr<QTextDocument> BubbleDelegate::replyDocument(const QString &text, int width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setDefaultFont(replyFont());
    doc->setPlainText(text);
    setLineHeight(doc.get(), 145);
    doc->setTextWidth(width);
    return doc;
}

// The same arrangement for the reasoning, in small italics. `width` is the text's own width,
// already without the 12 pixels for the bar and its gap.
std::unique_ptr<QTextDocument> BubbleDelegate::reasoningDocument(const QString &text, int width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setDefaultFont(smallItalic(11.5));
    doc->setPlainText(text);
    setLineHeight(doc.get(), 150);
    doc->setTextWidth(width);
    return doc;
}

// Lays a row out in coordinates that start at the row's top left corner. A part the row does not
// have keeps its empty rectangle, which callers read as "not there". For the thinking row the
// result also depends on m_label, which paintThinking() sets.
BubbleGeometry BubbleDelegate::geometry(const TranscriptRow &row, int width) const
{
    BubbleGeometry g;
    // The lower bound keeps the inner width positive: a view 100 wide is laid out as 120, leaving
    // 120 - 28 = 92 for the text.
    const int avail = std::max(120, std::min(kMaxBubble, width));
    const int inner = avail - 2 * kPadX;
    if (row.kind == TranscriptRow::thinking) {
        const QString label = (m_label.isEmpty() ? QStringLiteral("Thinking") : m_label) + QStringLiteral("\u2026");
        const int textW = QFontMetrics(smallItalic(12.5)).horizontalAdvance(label);
        // Three dots at steps of 11 and a gap of 5 stand before the label, the same 38 pixels that
        // paintThinking() skips. A label 60 wide gives 28 + 33 + 5 + 60 + 2 = 128; if that exceeds
        // avail, the label is elided when painted.
        const int w = std::min(avail, 2 * kPadX + 3 * 11 + 5 + textW + 2);
        g.bubble = QRect(0, 0, w, kThinkingH);
        g.text = QRect(kPadX, kPadY, w - 2 * kPadX, kThinkingH - 2 * kPadY);
        g.height = kThinkingH + kGap;
        return g;
    }
    // y walks down the bubble while content keeps the widest part so far. The common width is
    // known after the last part is measured, so the rectangles start with width 0.
    int y = kPadY;
    int content = 0;
    if (!row.reasoning.isEmpty()) {
        const QString label = reasoningLabel(row.reasoningOpen, reasoningWords(row.reasoning));
        // The 16 is the room for the chevron, which paint() leaves before the label as well.
        content = std::max(content, 16 + QFontMetrics(smallItalic(11.5)).horizontalAdvance(label) + 2);
        g.reasoning = QRect(kPadX, y, 0, kToggle);
        y += kToggle;
        if (row.reasoningOpen) {
            const auto doc = reasoningDocument(row.reasoning, inner - 12);
            // The 8 added to y includes the 2 above the thought. With the toggle ending at 28, a
            // thought 40 high runs from 30 to 70 and the reply starts at 76.
            g.thought = QRect(kPadX, y + 2, 0, int(std::ceil(doc->size().height())));
            content = std::max(content, int(std::ceil(doc->idealWidth())) + 12);
            y += g.thought.height() + 8;
        } else {
            y += kFolded;
        }
    }
    if (!row.text.trimmed().isEmpty()) {
        const auto doc = replyDocument(row.text, inner);
        const int h = int(std::ceil(doc->size().height()));
        // The ideal width is what the wrapped lines really need, so a short reply gets a narrow
        // bubble.
        content = std::max(content, int(std::ceil(doc->idealWidth())));
        g.text = QRect(kPadX, y, 0, h);
        y += h;
    }
    // The documents are laid out again at this width for painting. It is either as wide as the
    // widest part needs or the full inner width they were measured at, so the lines break alike
    // and the heights above still fit.
    content = std::min(inner, content);
    const int w = content + 2 * kPadX;
    for (QRect *r : {&g.reasoning, &g.thought, &g.text}) {
        if (r->height() > 0)
            r->setWidth(content);
    }
    g.bubble = QRect(0, 0, w, y + kPadY);
    if (row.user) {
        // The user's bubbles stand at the right edge: in a row 500 wide a bubble of 200 moves by
        // 300, with its parts. A bubble wider than the row stays at 0.
        const int dx = std::max(0, width - w);
        g.bubble.translate(dx, 0);
        for (QRect *r : {&g.reasoning, &g.thought, &g.text})
            r->translate(dx, 0);
    }
    g.height = g.bubble.height() + kGap;
    return g;
}

QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TranscriptModel *m = modelOf(index);
    if (!m)
        return {};
    const TranscriptRow &row = m->row(index.row());
    const int width = rowWidth(parent(), option);
    // A fixed height that needs no measuring; it must equal what geometry() gives for this kind.
    if (row.kind == TranscriptRow::thinking)
        return {width, kThinkingH + kGap};
    // Measuring lays out whole documents, so heights are cached under what they depend on: row,
    // width, fold state and text length, so that a growing reply is measured again. Anything new
    // that affects the height has to join this key.
    const QString key =
        QStringLiteral("%1:%2:%3:%4").arg(row.key).arg(width).arg(row.reasoningOpen).arg(row.text.size());
    auto it = m_heights.constFind(key);
    if (it == m_heights.constEnd())
        it = m_heights.insert(key, geometry(row, width).height);
    return {width, *it};
}

void BubbleDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TranscriptModel *m = modelOf(index);
    if (!m)
        return;
    const TranscriptRow &row = m->row(index.row());
    // Read once, so that the entrance and the reveal of this row are drawn for the same moment.
    const qint64 now = m->now();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const int width = option.rect.width();
    const BubbleGeometry g = geometry(row, width);
    QPointF origin = option.rect.topLeft();
    // The entrance: fade in while sliding in from below and from its own side.
    if (row.appearAt >= 0 && now - row.appearAt < kAppearMs) {
        // At e = 0 a user bubble of 200 by 50 starts 8 pixels to the right and 3 below its place,
        // an assistant's 8 to the left; at e = 1 the offset is gone. A negative appearAt means no
        // entrance.
        const double e = appearCurve(double(now - row.appearAt) / kAppearMs);
        p->setOpacity(e);
        origin += QPointF((1 - e) * (row.user ? 0.04 : -0.04) * g.bubble.width(), (1 - e) * 0.06 * g.bubble.height());
    }
    p->translate(origin);

    QPainterPath path;
    // The half pixel puts the outline, 1 pixel wide, on pixel centres, which keeps it sharp with
    // antialiasing.
    path.addRoundedRect(QRectF(g.bubble).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(path, row.user ? withAlphaF(Vexo::purpleHi, 0.16) : surface());
    p->setPen(QPen(Vexo::line, 1));
    p->drawPath(path);

    if (row.kind == TranscriptRow::thinking) {
        paintThinking(p, g.text, *m, row);
        p->restore();
        return;
    }

    if (!g.reasoning.isEmpty()) {
        p->setFont(iconFont(14));
        p->setPen(Vexo::faint);
        const QRect chevron(g.reasoning.left(), g.reasoning.top(), 14, kToggle);
        p->save();
        // With the origin at the chevron's centre, the quarter turn for open reasoning happens on
        // the spot and points it down.
        p->translate(chevron.center());
        if (row.reasoningOpen)
            p->rotate(90);
        p->drawText(QRect(-7, -9, 14, 18), Qt::AlignCenter, glyphText(QStringLiteral("chevron_right")));
        p->restore();
        p->setFont(smallItalic(11.5));
        p->drawText(g.reasoning.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    reasoningLabel(row.reasoningOpen, reasoningWords(row.reasoning)));
        if (!g.thought.isEmpty()) {
            p->fillRect(QRect(g.thought.left(), g.thought.top(), 2, g.thought.height()), Vexo::line);
            auto doc = reasoningDocument(row.reasoning, g.thought.width() - 12);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.palette.setColor(QPalette::Text, Vexo::muted);
            p->save();
            p->translate(g.thought.left() + 12, g.thought.top());
            doc->documentLayout()->draw(p, ctx);
            p->restore();
        }
    }

    auto *view = qobject_cast<const QAbstractItemView *>(parent());
    // An open editor shows the same text in the same place, so drawing it here too would double
    // the letters.
    const bool editing = view && view->isPersistentEditorOpen(index);
    if (!g.text.isEmpty() && !editing) {
        auto doc = replyDocument(row.text, g.text.width());
        const QStringList pieces = replyPieces(row.text);
        const int d = revealMs(pieces.size());
        QAbstractTextDocumentLayout::PaintContext ctx;
        // The palette colours text that has no colour of its own; during a reveal the formats set
        // below take precedence.
        ctx.palette.setColor(QPalette::Text, Vexo::text);
        if (row.revealAt >= 0 && now - row.revealAt < d) {
            // Each piece fades in after the one before, spread over the first three quarters.
            const double t = revealCurve(double(now - row.revealAt) / d);
            // The pieces cover the text in order without gaps, so a running position finds each:
            // "Hi there" gives "Hi " at 0 to 3 and "there" at 3 to 8. Only the colour's alpha
            // changes, so no line moves, and the document is discarded after this paint.
            QTextCursor c(doc.get());
            int pos = 0;
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                c.setPosition(pos);
                c.setPosition(pos + int(pieces[i].size()), QTextCursor::KeepAnchor);
                QTextCharFormat f;
                f.setForeground(withAlphaF(Vexo::text, pieceAlpha(t, i, pieces.size())));
                c.mergeCharFormat(f);
                pos += int(pieces[i].size());
            }
        }
        p->translate(g.text.topLeft());
        doc->documentLayout()->draw(p, ctx);
    }
    p->restore();
}

void BubbleDelegate::paintThinking(QPainter *p, const QRect &rect, const TranscriptModel &m,
                                   const TranscriptRow &) const
{
    const qint64 now = m.now();
    // A new label is noticed while painting: the old one is kept for the fade and the clock starts
    // now. These members belong to the delegate, not to a row.
    if (m.thinkingLabel() != m_label) {
        m_oldLabel = m_label;
        m_label = m.thinkingLabel();
        m_labelAt = now;
    }
    const double v = double(now % kDotsCycleMs) / kDotsCycleMs;
    const int cy = rect.center().y() + 1;
    for (int k = 0; k < 3; ++k) {
        // fmod() keeps the sign, so a later dot is negative early in the cycle and is brought back
        // into 0 to 1. At v = 0.1 the second dot has 0.1 - 0.18 = -0.08, which becomes 0.92.
        double ph = std::fmod(v - 0.18 * k, 1.0);
        if (ph < 0)
            ph += 1;
        // Rises from 0 to 1 in the first half of the phase and falls back in the second: 0.92
        // gives 0.16. It drives the dot's opacity, 0.35 to 0.9, and its lift of up to 2.5 pixels.
        const double w = ph < 0.5 ? 2 * ph : 2 * (1 - ph);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlphaF(Vexo::purpleHi, 0.35 + 0.55 * w));
        p->drawEllipse(QRectF(rect.left() + k * 11, cy - 3 - 2.5 * w, 6, 6));
    }
    const QRect textRect = rect.adjusted(3 * 11 + 5, 0, 0, 0);
    p->setFont(smallItalic(12.5));
    const QFontMetrics fm(p->font());
    auto say = [&](const QString &label, double opacity) {
        const QString shown = (label.isEmpty() ? QStringLiteral("Thinking") : label) + QStringLiteral("\u2026");
        p->setPen(withAlphaF(Vexo::muted, opacity));
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(shown, Qt::ElideRight, textRect.width()));
    };
    // The labels cross-fade over 200 ms: 50 ms after a change f is 0.25, so the old one is drawn
    // at 0.75 and the new one at 0.25. A negative m_labelAt means there is nothing to fade from.
    const double f = m_labelAt < 0 ? 1.0 : std::clamp(double(now - m_labelAt) / 200.0, 0.0, 1.0);
    if (f < 1)
        say(m_oldLabel, 1 - f);
    say(m_label, f);
}

QWidget *BubbleDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const TranscriptModel *m = modelOf(index);
    auto *edit = new QTextEdit(parent);
    edit->setObjectName(QStringLiteral("bubbleText"));
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setStyleSheet(
        QStringLiteral("QTextEdit { background: transparent; border: none; color: %1; }").arg(cssColor(Vexo::text)));
    edit->viewport()->setAutoFillBackground(false);
    // The width of 100 is provisional; updateEditorGeometry() sets the real one.
    auto doc = replyDocument(m ? m->row(index.row()).text : QString(), 100);
    // The editor becomes the document's parent before release() gives up ownership, so the
    // document is deleted with the editor.
    doc->setParent(edit);
    edit->setDocument(doc.release());
    return edit;
}

void BubbleDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const TranscriptModel *m = modelOf(index);
    if (!m)
        return;
    const BubbleGeometry g = geometry(m->row(index.row()), option.rect.width());
    // Placed where paint() draws the text, so nothing jumps when the editor takes over; the editor
    // is one pixel larger each way than the text.
    editor->setGeometry(g.text.translated(option.rect.topLeft()).adjusted(0, 0, 1, 1));
    if (auto *edit = qobject_cast<QTextEdit *>(editor))
        edit->document()->setTextWidth(g.text.width());
}

// The delegate relies on having this view as its parent: through parent() it finds the viewport's
// width and asks whether a row's editor is open.
TranscriptView::TranscriptView(TranscriptModel *model, QWidget *parent)
    : PaintedList(parent, Pointer::own), m_model(model), m_delegate(new BubbleDelegate(this))
{
    setUniformItemSizes(false);
    setObjectName(QStringLiteral("transcript"));
    setModel(model);
    setItemDelegate(m_delegate);
    setResizeMode(Adjust);
    setFocusPolicy(Qt::NoFocus);
    // About 60 frames a second, but only from a wake() until tick() finds nothing moving.
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, &TranscriptView::tick);
    auto wake = [this] {
        if (!m_frames.isActive())
            m_frames.start();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, wake);
    connect(model, &QAbstractItemModel::dataChanged, this, [this, wake](const QModelIndex &a, const QModelIndex &) {
        // Changed text or reasoning can change the row's height, and this signal makes the view
        // ask for sizes again.
        emit m_delegate->sizeHintChanged(a);
        wake();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The editor is closed while its row still exists; after the removal the index could no
        // longer name it.
        if (m_editing.isValid() && m_editing.row() >= first && m_editing.row() <= last) {
            closePersistentEditor(m_editing);
            m_editing = QPersistentModelIndex();
        }
    });
    onTheme(this, [this] {
        // Drops the cached heights, so rows are measured afresh after a theme change.
        m_delegate->clearCache();
        viewport()->update();
    });
}

void TranscriptView::tick()
{
    // The repaint is requested before the check, so the state at rest is drawn once more when the
    // timer stops.
    viewport()->update();
    if (!m_model->animating())
        m_frames.stop();
}

void TranscriptView::toBottom()
{
    QScrollBar *bar = verticalScrollBar();
    if (!m_scroll) {
        m_scroll = new QVariantAnimation(this);
        m_scroll->setDuration(220);
        m_scroll->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { verticalScrollBar()->setValue(v.toInt()); });
    }
    // Another call during a scroll starts anew from where the bar is, towards the new end.
    m_scroll->stop();
    // The items are laid out first, so the end is the real end.
    doItemsLayout();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

void TranscriptView::openTextAt(const QModelIndex &index)
{
    // The mouse handlers call this again and again over the same text; its open editor, and any
    // selection in it, must survive that.
    if (QPersistentModelIndex(index) == m_editing)
        return;
    if (m_editing.isValid())
        closePersistentEditor(m_editing);
    // Cleared before the checks below, so moving to a row that cannot be opened leaves no editor
    // open. An invalid index therefore just closes the current one.
    m_editing = QPersistentModelIndex();
    if (!index.isValid())
        return;
    const TranscriptRow &row = m_model->row(index.row());
    // A reply still revealing is drawn, not edited; the thinking row has no text to select.
    if (row.kind != TranscriptRow::message || row.text.trimmed().isEmpty() ||
        (row.revealAt >= 0 && m_model->now() - row.revealAt < revealMs(replyPieces(row.text).size())))
        return;
    m_editing = index;
    openPersistentEditor(index);
}

void TranscriptView::mouseMoveEvent(QMouseEvent *e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid()) {
        const BubbleGeometry g = m_delegate->geometry(m_model->row(index.row()), viewport()->width());
        // geometry() counts from the row's corner, the mouse from the viewport's, hence the shift.
        const QPoint local = e->position().toPoint() - visualRect(index).topLeft();
        // Hovering is enough to open the editor, so it is already in place when a drag to select
        // begins.
        if (g.text.contains(local))
            openTextAt(index);
        setCursor(g.reasoning.adjusted(0, 0, 200, 0).contains(local) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QListView::mouseMoveEvent(e);
}

void TranscriptView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid()) {
        const BubbleGeometry g = m_delegate->geometry(m_model->row(index.row()), viewport()->width());
        const QPoint local = e->position().toPoint() - visualRect(index).topLeft();
        // The whole toggle row reacts, as wide as its bubble.
        QRect toggle = g.reasoning;
        toggle.setLeft(g.bubble.left());
        toggle.setRight(g.bubble.right());
        if (!g.reasoning.isEmpty() && toggle.contains(local)) {
            if (m_editing.isValid())
                closePersistentEditor(m_editing);
            // The editor goes before the toggle, because folding or unfolding moves the text it
            // covers.
            m_editing = QPersistentModelIndex();
            m_model->toggleReasoning(index.row());
            return;
        }
        if (g.text.contains(local))
            openTextAt(index);
    }
    QListView::mousePressEvent(e);
}

void TranscriptView::resizeEvent(QResizeEvent *e)
{
    // A new width wraps and places the texts differently, so the editor is closed; the next move
    // over a text opens it again at the right place.
    if (m_editing.isValid())
        closePersistentEditor(m_editing);
    m_editing = QPersistentModelIndex();
    QListView::resizeEvent(e);
}

} // namespace vexo
