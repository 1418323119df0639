// The narrow layout's bar: menu, the view's title, New project (projects only), search, bell.
#pragma once

#include <QWidget>

class QLabel;

namespace vexo {

class GlyphButton;

class AppBar : public QWidget {
public:
    explicit AppBar(QWidget *parent = nullptr);
    // Shows the title of the view at `index` and the alert count on the bell.
    void sync(int index, int alerts);

    GlyphButton *menu, *add, *search, *bell;
    QLabel *title;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vexo
