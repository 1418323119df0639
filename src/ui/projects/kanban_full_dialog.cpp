/*
 * Builds the large board view: a title line above a scroll area that holds a fixed-width
 * KanbanBoard. The constructor only lays out the widgets; whoever opens the dialog reaches the
 * board through board() to fill it. The close button ends the dialog as a rejection.
 */
#include "ui/projects/kanban_full_dialog.h"

#include "ui/kit/elide_label.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/widgets/kanban_board.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

KanbanFullDialog::KanbanFullDialog(const QString &projectName, const QColor &accent, QWidget *parent)
    : VexoModal(parent, 0)
{
    setObjectName(QStringLiteral("kanbanFull"));
    setFillWindow(true);
    // The selector names the card, so the background and missing border do not spread to the
    // widgets inside it.
    card()->setStyleSheet(
        QStringLiteral("QFrame#vexoModalCard { background: %1; border: none; }").arg(cssColor(Vexo::bg)));
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *title = new QHBoxLayout;
    title->setContentsMargins(14, 8, 4, 4);
    title->setSpacing(0);
    title->addWidget(new GlyphView(pageglyph::board, 18, accent));
    title->addSpacing(8);
    // A long name is cut with an ellipsis to the room the title line leaves.
    m_title = new ElideLabel(projectName + QStringLiteral(" \u2014 board"));
    m_title->setFont(vFont(15, QFont::Bold));
    setTextColor(m_title, [] { return Vexo::text; });
    m_title->setObjectName(QStringLiteral("kanbanFullTitle"));
    // The low minimum lets a long name shrink instead of forcing the window wider.
    m_title->setMinimumWidth(40);
    title->addWidget(m_title, 1);
    m_close = new GlyphButton(pageglyph::close, 20, Vexo::muted, QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("kanbanFullClose"));
    title->addWidget(m_close);
    col->addLayout(title);

    QScrollArea *scroll = kit::sideScroller();
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(10, 0, 10, 10);
    m_board = new KanbanBoard;
    // With the 10 px margins on both sides the holder needs 660 px; a narrower view has to scroll.
    m_board->setFixedWidth(640);
    row->addWidget(m_board);
    // Takes up the spare width, so the board stays at the left in a wide window.
    row->addStretch(1);
    // The holder gets its layout before this call, as QScrollArea requires for the content to
    // show.
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
}

} // namespace vexo
