// The hub's films and series shelf.
#pragma once

#include <QWidget>

namespace vexo {

class FilmsShelf : public QWidget {
    Q_OBJECT
public:
    explicit FilmsShelf(QWidget *parent = nullptr);
    void setPosterSize(int px);
};

} // namespace vexo
