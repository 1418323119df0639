// A label that elides its text to its width: names in rows, titles in headers.
#pragma once

#include "ui/kit/shaped_label.h"

namespace vexo {

// A label that elides its text at the right end instead of growing; the whole text is its tooltip.
// Its one line paints from the shared cache of shaped lines.
class ElideLabel : public ShapedLabel {
    Q_OBJECT
public:
    explicit ElideLabel(const QString &text, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void refit();
    QString m_full;
};

} // namespace vexo
