#include "ui/backlog/films/films_shelf.h"

#include "ui/widgets/vexo_widgets.h"

#include <QVBoxLayout>

namespace vexo {

FilmsShelf::FilmsShelf(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    auto *label = vLabel(QStringLiteral("Movies & Series"), TextRole::faint);
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(label);
}

void FilmsShelf::setPosterSize(int) {}

} // namespace vexo
