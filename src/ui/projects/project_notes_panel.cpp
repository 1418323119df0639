/*
 * Shows a project's notes as a list of cards whose heights follow their text and pictures.
 * noteCardLayout works out the title, the wrapped body, the thumbnails and the height, and the
 * delegate calls it both to report a size and to paint, so the two agree when they get the same
 * width. setNotes fills the model and switches between the list and the empty text, while
 * setProject sets only the id for new notes and the accent colour. Wrapped bodies, painted cards
 * and thumbnails are kept in separate caches with keys of their own.
 */
#include "ui/projects/project_notes_panel.h"

#include "services/error_log.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/note_viewer.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/kept_pictures.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/projects/panel_caption.h"
#include "ui/projects/project_page_data.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <unordered_map>

namespace vexo {

namespace {
constexpr int kPad = 12, kGap = 8, kThumb = 58, kThumbGap = 6;
// 16.8 px per body line. noteCardLayout measures with it and paintNote steps by it, so both have
// to use this one value.
constexpr double kBodyLine = 12 * 1.4;

QFont titleFont() { return vFont(13, QFont::Bold); }
QFont bodyFont() { return vFont(12); }

// The lines `text` wraps into at `width`: at most `max`, the last cut with an ellipsis when
// more would follow.
QStringList wrapLines(const QString &text, const QFont &font, int width, int max)
{
    QStringList out;
    bool more = false;
    // Each paragraph is laid out by itself, so a line break in the text always starts a new line.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size() && !more; ++pi) {
        QTextLayout layout(paragraphs[pi], font);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // This line is not stored; it only shows that text is left over. With max at 4, it is
            // the fifth line that sets more.
            if (out.size() == max) {
                more = true;
                break;
            }
            out << paragraphs[pi].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // The limit can be met exactly at the end of a paragraph. Any paragraph after it then
        // counts as left over.
        if (out.size() == max && pi + 1 < paragraphs.size())
            more = true;
    }
    if (more && !out.isEmpty())
        out.last() = QFontMetrics(font).elidedText(out.last() + QStringLiteral("\u2026"), Qt::ElideRight, width);
    return out;
}

// The body cut to four lines at `width`, kept per text and width: every reload measures and
// paints each card on screen again, and laying the text out was most of it.
QString wrappedBody(const QString &body, int width)
{
    struct Key {
        QFont font;
        QString text;
        int width;
        bool operator==(const Key &o) const { return width == o.width && text == o.text && font == o.font; }
    };
    struct Hash {
        size_t operator()(const Key &k) const noexcept { return qHashMulti(0, k.font, k.text, k.width); }
    };
    // Each thread has its own cache, so no lock is needed.
    thread_local std::unordered_map<Key, QString, Hash> cache;
    const QFont font = bodyFont();
    Key key{font, body, width};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // A full cache is emptied as a whole before the next entry goes in, so it never holds more
    // than 2000. The dropped texts are wrapped again when asked for.
    if (cache.size() >= 2000)
        cache.clear();
    QString out = wrapLines(body, font, width, 4).join(QLatin1Char('\n'));
    // key is moved away here and must not be used afterwards; out is copied, as it is also
    // returned.
    cache.emplace(std::move(key), out);
    return out;
}

// Measures and paints the cards. Rows are used on the note list without a check, so indexes must
// belong to the model's current notes.
class NoteCardDelegate : public QStyledItemDelegate {
public:
    explicit NoteCardDelegate(NoteCardsView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const Note &n = m_view->cards()->notes()[index.row()];
        // The item is kGap taller than the card painted in it, which makes the space between two
        // cards.
        return {cardWidth(), noteCardLayout(n, cardWidth()).height + kGap};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const Note &n = m_view->cards()->notes()[index.row()];
        const NoteCardLayout l = noteCardLayout(n, opt.rect.width());
        const bool hover = opt.state & QStyle::State_MouseOver;
        // Every reload repaints the cards on screen; a card that did not change is copied from its
        // kept picture. One with thumbnails is painted: its pictures may arrive later.
        auto paintCard = [&](QPainter &q, const QRect &box) { paintNote(&q, box, n, l, hover); };
        // A card with thumbnails skips the kept picture altogether. For the others hover is part
        // of the key, because it changes the fill, and the card is painted directly when drawItem
        // returns false.
        if (!l.thumbs.isEmpty() ||
            !m_kept.drawItem(*p, opt, Qt::transparent,
                             rowPictureKey(n.toRow()) + (hover ? QStringLiteral("hover") : QString()), paintCard))
            paintCard(*p, opt.rect);
    }

private:
    static void paintNote(QPainter *p, const QRect &rect, const Note &n, const NoteCardLayout &l, bool hover)
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor fill = n.pinned ? Vexo::panel2 : Vexo::panel;
        if (hover)
            fill = fill.lighter(Vexo::light ? 98 : 112);
        paintFramedBox(*p, QRect(rect.x(), rect.y(), rect.width(), l.height), 11, fill, withAlphaF(Vexo::line, 0.65));
        const int inner = rect.width() - 2 * kPad;
        double y = rect.y() + kPad;
        p->setFont(titleFont());
        p->setPen(Vexo::text);
        const QFontMetrics tf(titleFont());
        drawShapedLine(*p, QRectF(rect.x() + kPad, y, inner, tf.height()), Qt::AlignLeft,
                       elidedLine(titleFont(), l.title, inner));
        // y has to advance by the amounts noteCardLayout adds up: the title, then 3 and the body
        // lines, then 8 and the thumbnails. A spacing changed in one place only would push content
        // out of the box.
        y += tf.height();
        if (!l.body.isEmpty()) {
            y += 3;
            p->setFont(bodyFont());
            p->setPen(Vexo::muted);
            for (const QString &line : l.body.split(QLatin1Char('\n'))) {
                drawShapedLine(*p, QRectF(rect.x() + kPad, y, inner, kBodyLine), Qt::AlignLeft, line);
                y += kBodyLine;
            }
        }
        if (!l.thumbs.isEmpty()) {
            y += 8;
            double x = rect.x() + kPad;
            for (const QString &path : l.thumbs) {
                const QPixmap pm = noteThumbnail(path);
                const QRectF box(x, y, kThumb, kThumb);
                QPainterPath clip;
                clip.addRoundedRect(box, 6, 6);
                p->save();
                p->setClipPath(clip);
                if (!pm.isNull()) {
                    // Cropped to fill the square.
                    const double s = qMax(kThumb / double(pm.width()), kThumb / double(pm.height()));
                    // The larger of the two factors fills the square in both directions. A
                    // thumbnail of 116 by 232 has factors 0.5 and 0.25, becomes 58 by 116 and,
                    // being centred, loses 29 px at the top and at the bottom.
                    const QSizeF sz(pm.width() * s, pm.height() * s);
                    p->drawPixmap(QRectF(box.center() - QPointF(sz.width() / 2, sz.height() / 2), sz), pm,
                                  QRectF(pm.rect()));
                } else {
                    // A picture that could not be read leaves a plain square, so the others keep
                    // their places.
                    p->fillRect(box, Vexo::bg2);
                }
                p->restore();
                x += kThumb + kThumbGap;
            }
        }
        p->restore();
    }

    // At least 80, even while the viewport is narrower than that.
    int cardWidth() const { return qMax(80, m_view->viewport()->width() - 1); }
    NoteCardsView *m_view;
    // Mutable because paint is const and still has to store new pictures.
    mutable KeptPictures m_kept;
};
} // namespace

void NoteCardsModel::setNotes(QList<Note> notes)
{
    beginResetModel();
    m_notes = std::move(notes);
    endResetModel();
}

int NoteCardsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_notes.size()); }

QVariant NoteCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_notes.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_notes[index.row()].title();
    return {};
}

NoteCardLayout noteCardLayout(const Note &n, int width)
{
    NoteCardLayout l;
    l.title = n.title();
    const int inner = qMax(20, width - 2 * kPad);
    const QString body = n.body();
    if (!body.isEmpty())
        l.body = wrappedBody(body, inner);
    if (!n.images.isEmpty())
        l.thumbs = noteThumbPaths(n);
    // With a title 16 high and two body lines the height is 12 + 16 + 3 + 34 + 12 = 77; a row of
    // thumbnails adds 66. The body's 33.6 is rounded up so that the last line is not cut.
    l.height = kPad + QFontMetrics(titleFont()).height();
    if (!l.body.isEmpty())
        l.height += 3 + int(std::ceil(kBodyLine * (l.body.count(QLatin1Char('\n')) + 1)));
    if (!l.thumbs.isEmpty())
        l.height += 8 + kThumb;
    l.height += kPad;
    return l;
}

QPixmap noteThumbnail(const QString &path)
{
    const QFileInfo fi(path);
    // The file's time is part of the key, so a picture replaced under the same name is decoded
    // again.
    const QString key = QStringLiteral("notethumb:%1:%2").arg(path).arg(fi.lastModified().toMSecsSinceEpoch());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Decoded at twice the shown size, never at the picture's own.
    if (full.isValid() && full.width() > 0)
        reader.setScaledSize(QSize(116, qMax(1, qRound(full.height() * 116.0 / full.width()))));
    const QImage img = reader.read();
    // A failed read is not cached, so the next call tries the file again.
    if (img.isNull())
        return {};
    pm = QPixmap::fromImage(img);
    QPixmapCache::insert(key, pm);
    return pm;
}

NoteCardsView::NoteCardsView(QWidget *parent) : PaintedList(parent, Pointer::own), m_model(new NoteCardsModel(this))
{
    // Cards differ in height, so the view has to ask for the size of each row.
    setUniformItemSizes(false);
    setObjectName(QStringLiteral("noteCards"));
    setModel(m_model);
    setItemDelegate(new NoteCardDelegate(this));
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setCursor(Qt::PointingHandCursor);
}

void NoteCardsView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    scheduleDelayedItemsLayout(); // heights depend on the width
}

ProjectNotesPanel::ProjectNotesPanel(QWidget *parent) : PanelBox(16, parent)
{
    setObjectName(QStringLiteral("notesPanel"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    m_icon = new GlyphView(pageglyph::note, 15, accent());
    head->addWidget(m_icon);
    head->addSpacing(6);
    head->addWidget(panelCaption(QStringLiteral("NOTES")));
    head->addStretch(1);
    m_add = new GlyphButton(pageglyph::add, 18, accent(), QStringLiteral("New note"));
    m_add->setObjectName(QStringLiteral("notesAdd"));
    head->addWidget(m_add);
    col->addLayout(head);
    col->addSpacing(6);
    m_body = new QStackedWidget;
    m_empty = pageText(QStringLiteral("No notes for this project yet."), 13, QFont::Normal, [] { return Vexo::faint; });
    m_empty->setObjectName(QStringLiteral("notesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_view = new NoteCardsView;
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);
    col->addWidget(m_body, 1);

    connect(m_add, &QAbstractButton::clicked, this,
            [this] { runLogged(showNoteDialog(this, std::nullopt, m_projectId)); });
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.row() >= 0 && i.row() < m_view->cards()->notes().size())
            runLogged(showNoteViewer(this, m_view->cards()->notes()[i.row()]));
    });
    onTheme(this, [this] { m_view->viewport()->update(); });
}

void ProjectNotesPanel::setProject(std::optional<qint64> projectId, const QColor &accent)
{
    m_projectId = projectId;
    setAccent(accent);
    m_icon->setColor(accent);
    m_add->setGlyph(pageglyph::add, accent);
}

void ProjectNotesPanel::setNotes(QList<Note> notes)
{
    // Read before the list is moved into the model, since its content cannot be relied on
    // afterwards.
    const bool empty = notes.isEmpty();
    m_view->cards()->setNotes(std::move(notes));
    m_body->setCurrentWidget(empty ? static_cast<QWidget *>(m_empty) : m_view);
}

} // namespace vexo
