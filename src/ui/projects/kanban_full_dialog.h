// The project's board over the whole window: a title line with a close button and the board,
// 640 wide, scrolling sideways. It follows the page's reloads while it is open, so a move shows
// at once.
#pragma once

#include "ui/kit/vexo_modal.h"

class QLabel;

namespace vexo {

class KanbanBoard;
class GlyphButton;

class KanbanFullDialog : public VexoModal {
    Q_OBJECT
public:
    KanbanFullDialog(const QString &projectName, const QColor &accent, QWidget *parent);
    KanbanBoard *board() const { return m_board; }

private:
    KanbanBoard *m_board;
    QLabel *m_title;
    GlyphButton *m_close;
};

} // namespace vexo
