// A label whose one line of plain text paints from the shared cache of shaped lines. QLabel
// shapes its text again on every paint, and a reload repaints every label on screen; this one
// shapes a text once (centred or at the top). Anything else (wrapped, rich or selectable text,
// a frame, an indent, a picture, a mnemonic, right-to-left) paints as QLabel paints it.
#pragma once

#include "ui/kit/theme.h"

#include <QLabel>

namespace vexo {

class ShapedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool paintsOneLine() const;
};

// A shaped label in one of the theme's text roles (as vLabel makes a QLabel).
ShapedLabel *shapedLabel(const QString &text, TextRole role = TextRole::body, QWidget *parent = nullptr);

} // namespace vexo
