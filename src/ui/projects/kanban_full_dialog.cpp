#include "ui/projects/kanban_full_dialog.h"

#include "ui/kit/theme.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/page_glyph_button.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/widgets/kanban_board.h"

#include <QEvent>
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
    m_title = pageText(QString(), 15, QFont::Bold, [] { return Vexo::text; });
    m_title->setObjectName(QStringLiteral("kanbanFullTitle"));
    m_title->setMinimumWidth(40);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_fullTitle = projectName + QStringLiteral(" \u2014 board");
    m_title->setText(m_fullTitle);
    m_title->setToolTip(m_fullTitle);
    m_title->installEventFilter(this);
    title->addWidget(m_title, 1);
    m_close = new PageGlyphButton(pageglyph::close, 20, Vexo::muted, QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("kanbanFullClose"));
    title->addWidget(m_close);
    col->addLayout(title);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(10, 0, 10, 10);
    m_board = new KanbanBoard;
    m_board->setFixedWidth(640);
    row->addWidget(m_board);
    row->addStretch(1);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
}

bool KanbanFullDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A long name is cut with an ellipsis to the room the title line leaves.
    if (watched == m_title && event->type() == QEvent::Resize)
        m_title->setText(QFontMetrics(m_title->font()).elidedText(m_fullTitle, Qt::ElideRight, m_title->width()));
    return VexoModal::eventFilter(watched, event);
}

} // namespace vexo
