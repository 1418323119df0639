// Wrapped text cut to a number of lines, the last one ending in an ellipsis when the text goes
// on: as a function for painted rows and as a label for layouts.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace vexo {

// The lines `text` wraps into at `width`, at most `maxLines`, the last one elided when more
// text follows. Line breaks in the text are kept.
QStringList clampLines(const QString &text, const QFont &font, int width, int maxLines);

// Draws `lines` from the top of `rect`, `lineHeight` times the font's height apart.
void drawClampedLines(class QPainter &p, const QRectF &rect, const QStringList &lines, double lineHeight,
                      Qt::Alignment horizontal);

class ClampedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ClampedLabel(QString text, int maxLines, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &c);
    QColor color() const { return m_color; }
    void setLineHeight(double factor); // 1.0: the font's own
    void setAlignment(Qt::Alignment a);
    // The lines shown at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    int m_maxLines;
    QColor m_color;
    double m_lineHeight = 1.0;
    Qt::Alignment m_align = Qt::AlignLeft;
};

} // namespace vexo
