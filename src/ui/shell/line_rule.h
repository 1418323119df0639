// A one-pixel rule between parts of the shell.
#pragma once

#include <QWidget>

namespace vexo {

// A one-pixel line in the palette's line colour.
class LineRule : public QWidget {
    Q_OBJECT
public:
    explicit LineRule(Qt::Orientation o, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vexo
