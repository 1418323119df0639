/*
 * Stacks a disc, a text and, if asked for, a button in an inner content widget, and places that
 * widget by hand. The outer widget has no layout of its own, so it can shrink below its content.
 * relayout runs at the end of construction and on every resize: it first decides from the height
 * which parts show, then measures what is left and centres it. The text measures and paints
 * through the same line breaking, so its height agrees with what is drawn.
 */
#include "ui/widgets/empty_state.h"

#include "ui/kit/icons.h"

#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vexo {

namespace {

// The icon on a faint disc of its own colour.
class Disc : public QWidget {
public:
    Disc(const QString &glyph, QWidget *parent) : QWidget(parent), m_glyph(glyph) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Vexo::purpleHi;
        fill.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        QColor ic = Vexo::purpleHi;
        ic.setAlphaF(0.70);
        p.setPen(ic);
        p.setFont(iconFont(19));
        p.drawText(rect(), Qt::AlignCenter, glyphText(m_glyph));
    }

private:
    QString m_glyph;
};

// Centred text of at most two lines, the second cut with an ellipsis; line height 1.3.
class TwoLines : public QWidget {
public:
    TwoLines(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setFont(vFont(12.5));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up so the last line is not cut: with a line height of 19.5, one line takes 20 pixels
    // and two take 39.
    int heightForWidth(int w) const override { return int(std::ceil(lines(w).size() * lineHeight())); }
    QSize sizeHint() const override
    {
        // Two spare pixels keep a short text from wrapping at its own hint; a longer one is held
        // to 320 and wraps.
        const int w = QFontMetrics(font()).horizontalAdvance(m_text) + 2;
        return {qMin(w, 320), heightForWidth(qMin(w, 320))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(Vexo::faint);
        const QStringList ls = lines(width());
        const QFontMetricsF fm(font());
        for (int i = 0; i < ls.size(); ++i) {
            const QRectF r(0, i * lineHeight(), width(), lineHeight());
            p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, ls.at(i));
        }
    }

private:
    double lineHeight() const { return QFontMetricsF(font()).height() * 1.3; }
    QStringList lines(int width) const
    {
        // Before a layout has given a width there is nothing to wrap to, so the text counts as one
        // line; an empty text keeps a line's height too.
        if (width <= 0 || m_text.isEmpty())
            return {m_text};
        QTextLayout layout(m_text, font());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        QStringList out;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Sets where the line ends, so it must come before textLength() is read below.
            line.setLineWidth(width);
            if (out.size() == 1) {
                // Second line: everything left, cut to fit.
                const QString rest = m_text.mid(line.textStart()).trimmed();
                out << QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
                break;
            }
            // Trimming drops the space the line broke at, which would otherwise shift the centred
            // text.
            out << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

    QString m_text;
};

} // namespace

VEmptyState::VEmptyState(const QString &text, const QString &icon, const QString &action, std::function<void()> onTap,
                         QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_content = new QWidget(this);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_disc = new Disc(icon, m_content);
    col->addWidget(m_disc, 0, Qt::AlignHCenter);
    m_gap = new QWidget(m_content);
    m_gap->setFixedHeight(8);
    col->addWidget(m_gap);
    m_text = new TwoLines(text, m_content);
    col->addWidget(m_text);
    // Without an action both the button and its gap stay null, which relayout and actionShown
    // check for.
    if (!action.isEmpty()) {
        m_actionGap = new QWidget(m_content);
        m_actionGap->setFixedHeight(2);
        col->addWidget(m_actionGap);
        m_action = new QPushButton(action, m_content);
        setButtonKind(m_action, ButtonKind::text);
        m_action->setStyleSheet(
            QStringLiteral("QPushButton { padding: 0px 10px; font-size: 12px; min-height: 30px; }"));
        m_action->setCursor(Qt::PointingHandCursor);
        // An empty function is left unconnected, because calling it would throw.
        if (onTap)
            connect(m_action, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
        col->addWidget(m_action, 0, Qt::AlignHCenter);
    }
    relayout();
}

// isHidden() reports what relayout decided even while the parent is not on screen, where
// isVisible() would be false.
bool VEmptyState::iconShown() const { return !m_disc->isHidden(); }
bool VEmptyState::actionShown() const { return m_action && !m_action->isHidden(); }

QSize VEmptyState::sizeHint() const
{
    const QSize s = m_content->sizeHint();
    // Hidden parts drop out of the content's hint. Without this floor, a low state would ask only
    // for its reduced height and the icon might not get its room back.
    return {s.width(), qMax(s.height(), kIconMinHeight)};
}

void VEmptyState::resizeEvent(QResizeEvent *) { relayout(); }

void VEmptyState::relayout()
{
    const int h = height();
    // At a height of 118 or more everything shows, at 100 the icon goes and the action stays, and
    // at 50 only the text is left.
    const bool icon = h >= kIconMinHeight;
    m_disc->setVisible(icon);
    m_gap->setVisible(icon);
    const bool action = m_action && h >= kActionMinHeight;
    if (m_action) {
        m_action->setVisible(action);
        m_actionGap->setVisible(action);
    }
    // Applies the visibility changes now instead of at the next layout event, so the height
    // measured below counts only the parts shown.
    m_content->layout()->activate();
    const int w = width();
    // The text wraps, so the content's height depends on the width it will get. With a height of
    // 200 and content of 90 the top lands at 55.
    const int ch = m_content->layout()->hasHeightForWidth() ? m_content->layout()->heightForWidth(w)
                                                            : m_content->sizeHint().height();
    // Centred; a place lower than the content clips its bottom.
    m_content->setGeometry(0, qMax(0, (h - ch) / 2), w, ch);
}

} // namespace vexo
