// A word-wrapped label that remembers the heights it gave: the page's nested layouts ask the
// same label for the same few widths many times over, and each answer lays the whole text out
// (shaping every glyph) again.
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

private:
    struct Height {
        int width;
        int height;
    };
    // What the remembered heights were measured for; setText() and the like send no event.
    struct Basis {
        QString text;
        int align = 0;
        int margin = 0;
        int indent = 0;
        bool operator==(const Basis &) const = default;
    };
    Basis basis() const;

    mutable Basis m_basis;
    mutable QList<Height> m_heights;
};

} // namespace vexo
