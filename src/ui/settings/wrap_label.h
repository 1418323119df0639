// A word-wrapped label that answers heightForWidth cheaply: the page's nested layouts ask every
// label for each width a resize passes through, and each of QLabel's answers lays the whole text
// out again (shaping every glyph). For plain text in one font it measures each breakable piece
// once and fills lines from those widths, leaning to one line more where a line is a pixel from
// full; it remembers the heights it gave, and once painted at a width it takes QLabel's own
// answer for that width, so what is on screen is never cut short.
#pragma once

#include <QLabel>

namespace vexo {

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString &text = {}, QWidget *parent = nullptr);
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    struct Height {
        int width;
        int height;
        bool exact;
    };
    // What the remembered heights were measured for; setText() and the like send no event.
    struct Basis {
        QString text;
        int align = 0;
        int margin = 0;
        int indent = 0;
        bool operator==(const Basis &) const = default;
    };
    // A breakable piece of the text: its advance, and without the spaces that end it.
    struct Piece {
        qreal width;
        qreal inked;
    };
    Basis basis() const;
    // The height from the measured pieces, or -1 where only QLabel's own answer will do (rich
    // text, a line break in the text, letters the font lacks).
    int quickHeightForWidth(int width) const;
    void forgetHeights() const;
    int remember(int width, int height, bool exact) const;

    mutable Basis m_basis;
    mutable QList<Height> m_heights;
    mutable QList<Piece> m_pieces;
    mutable bool m_measured = false; // m_pieces is up to date (empty: no quick answer)
};

} // namespace vexo
