/*
 * Shows the groups from hotkeyGroups() as rows of painted key caps beside their wrapped words.
 * HotkeyList builds the rows once, in its constructor, and puts them either in a scroll area or
 * straight into its own layout. HotkeySheet sets the scrolling form in a modal card and takes the
 * card's height from the rows. Caps and words both have a height that depends on their width, and
 * both keep earlier answers because layouts ask again and again.
 */
#include "ui/widgets/hotkeys.h"

#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/section_intro_data.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
constexpr int kCapsBoxWidth = 118;
constexpr int kCapGap = 3;
constexpr int kCapPadX = 6;
constexpr int kCapPadY = 3;

QFont capFont() { return vFont(11, 700); }
constexpr int kKeptHeights = 8;

// A shortcut's words: a wrapped label that keeps its answers. The layouts around it (Settings
// nests several) ask its height many times for each width a resize passes through, and each of
// QLabel's answers shapes the whole text again. The text is set once; an answer stands until
// the font, the style or the margins change.
class HotkeyText : public QLabel {
public:
    HotkeyText(const QString &text, QWidget *parent) : QLabel(text, parent) { setWordWrap(true); }

    int heightForWidth(int w) const override
    {
        // A short list is searched in turn; as_const keeps the loop from detaching the mutable
        // list.
        for (const auto &[width, height] : std::as_const(m_heights))
            if (width == w)
                return height;
        const int height = QLabel::heightForWidth(w);
        // The oldest entry goes first; a hit does not renew an entry's place.
        if (m_heights.size() >= kKeptHeights)
            m_heights.removeFirst();
        m_heights.append({w, height});
        return height;
    }

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::ContentsRectChange:
        case QEvent::LayoutDirectionChange:
            // Cleared before QLabel handles the event, so that a layout it sets off does not get
            // heights from before the change.
            m_heights.clear();
            break;
        default:
            break;
        }
        return QLabel::event(e);
    }

private:
    mutable QList<std::pair<int, int>> m_heights;
};
} // namespace

KeyCaps::KeyCaps(const QString &keys, QWidget *parent) : QWidget(parent), m_caps(hotkeyCaps(keys))
{
    // One width for the caps of each row makes the words beside them start at the same left edge.
    setFixedWidth(kCapsBoxWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QList<QRect> KeyCaps::layoutCaps(int width) const
{
    const QFontMetrics fm(capFont());
    QList<QRect> out;
    int x = 0, y = 0;
    // The last 2 leaves a pixel for the frame on either side, here and in the width below.
    const int h = fm.height() + 2 * kCapPadY + 2;
    for (const QString &cap : m_caps) {
        const int w = fm.horizontalAdvance(cap) + 2 * kCapPadX + 2;
        // The test for x > 0 lets a cap wider than the box stay on its row instead of leaving an
        // empty one above it. In a box of 118, caps of 50, 50 and 30 start at 0 and 53; the third
        // would end at 136 and wraps.
        if (x > 0 && x + w > width) {
            x = 0;
            y += h + kCapGap;
        }
        out << QRect(x, y, w, h);
        x += w + kCapGap;
    }
    return out;
}

int KeyCaps::heightForWidth(int w) const
{
    // Asked many times per resize, nearly always at the box's fixed width.
    const QFont font = capFont();
    // The font is compared as well, so a different answer from vFont leads to a new measurement at
    // the same width.
    if (w != m_heightFor || font != m_heightFont) {
        const auto rects = layoutCaps(w);
        m_heightFor = w;
        m_heightFont = font;
        // The last cap is on the lowest row, and bottom() is the last pixel inside it, hence the
        // 1.
        m_height = rects.isEmpty() ? 0 : rects.last().bottom() + 1;
    }
    return m_height;
}

QSize KeyCaps::sizeHint() const { return {kCapsBoxWidth, heightForWidth(kCapsBoxWidth)}; }

void KeyCaps::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(capFont());
    // Uses the same breaking as heightForWidth, and rects[i] belongs to m_caps[i].
    const auto rects = layoutCaps(width());
    for (int i = 0; i < rects.size(); ++i) {
        // Half a pixel inwards puts the 1 px frame on pixel centres, so it is drawn sharp.
        const QRectF r = QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Vexo::line, 1));
        p.setBrush(Vexo::bg2);
        p.drawRoundedRect(r, 5, 5);
        p.setPen(Vexo::text);
        p.drawText(rects[i], Qt::AlignCenter, m_caps[i]);
    }
}

HotkeyList::HotkeyList(bool scrolling, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hotkeyList"));
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setSpacing(0);
    col->setContentsMargins(scrolling ? 20 : 0, scrolling ? 4 : 0, scrolling ? 20 : 0, scrolling ? 18 : 0);
    for (const HotkeyGroup &g : hotkeyGroups()) {
        col->addSpacing(12);
        auto *title = new QLabel(g.title.toUpper(), content);
        QFont f = vFont(10.5, 800);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        title->setFont(f);
        setTextRole(title, TextRole::faint);
        col->addWidget(title);
        col->addSpacing(6);
        for (const Hotkey &k : g.keys) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(12);
            row->addWidget(new KeyCaps(k.keys, content), 0, Qt::AlignTop);
            auto *text = new HotkeyText(k.text, content);
            text->setFont(vFont(12.5));
            text->setContentsMargins(0, 3, 0, 0);
            setTextRole(text, TextRole::muted);
            row->addWidget(text, 1, Qt::AlignTop);
            col->addLayout(row);
        }
    }
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (scrolling) {
        // Takes up the spare height when the view is taller than the rows, which would otherwise
        // be spread apart.
        col->addStretch(1);
        lay->addWidget(kit::scrollArea(content, this));
    } else {
        content->setParent(this);
        lay->addWidget(content);
    }
}

HotkeySheet::HotkeySheet(QWidget *parent) : VexoModal(parent)
{
    setObjectName(QStringLiteral("hotkeySheet"));
    setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    auto *lay = new QVBoxLayout(card());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 18, 12, 6);
    head->setSpacing(8);
    head->addWidget(new VIcon(QStringLiteral("keyboard_rounded"), 18, VColor::purpleHi, card()));
    auto *title = new QLabel(QStringLiteral("Keyboard shortcuts"), card());
    title->setFont(vFont(16, 800));
    head->addWidget(title, 1);
    auto *close = new QToolButton(card());
    close->setIcon(glyphIcon(QStringLiteral("close_rounded"), VColor::muted));
    close->setIconSize(QSize(18, 18));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    lay->addLayout(head);
    // This has to be the scrolling form: the card's height is read from the scroll area inside it.
    auto *list = new HotkeyList(true, card());
    lay->addWidget(list, 1);
    // as small as the content allows: the header plus the rows, up to the maximum
    const QWidget *rows = list->findChild<QScrollArea *>()->widget();
    setCardWidth(460);
    // 18 and 6 repeat the header's top and bottom margins and must change with them. Rows of 300
    // give a card of 362; rows of 600 reach the limit of 560 and scroll.
    setCardMaxHeight(qMin(560, 18 + 30 + 6 + rows->sizeHint().height() + 8));
}

HotkeySheet *showHotkeys(QWidget *context)
{
    auto *sheet = new HotkeySheet(context);
    // The sheet deletes itself when closed, so the pointer returned is good only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace vexo
