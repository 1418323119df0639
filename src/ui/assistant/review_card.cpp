/*
 * Builds a card that lists drafts and offers to save or discard each one, or to approve them all
 * together. setDrafts rebuilds every row from the list it is given and keeps no copy of that list,
 * so a changed list needs another call. Clicks write nothing here: they leave as signals, and
 * whoever is connected does the work. setDrafts and setWriting share m_writing, so the approve
 * buttons stay off during a write even if the rows are rebuilt in the middle of it.
 */
#include "ui/assistant/review_card.h"

#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/icon_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

// The match is exact and case-sensitive; an empty or unknown kind falls through to the last
// return.
QString ReviewCard::kindLabel(const QString &kind)
{
    if (kind == QLatin1String("todo"))
        return QStringLiteral("To-do");
    if (kind == QLatin1String("note"))
        return QStringLiteral("Note");
    if (kind == QLatin1String("journal")) // lint: not a table (proposal kind)
        return QStringLiteral("Journal");
    if (kind == QLatin1String("event"))
        return QStringLiteral("Calendar");
    return QStringLiteral("Record");
}

// Tests the same kinds as kindLabel, so a kind added to one needs its branch in the other, or its
// row pairs a proper label with the fallback icon.
QString ReviewCard::kindIcon(const QString &kind)
{
    if (kind == QLatin1String("todo"))
        return QStringLiteral("check_circle");
    if (kind == QLatin1String("note"))
        return QStringLiteral("sticky_note_2");
    if (kind == QLatin1String("journal")) // lint: not a table (proposal kind)
        return QStringLiteral("menu_book");
    if (kind == QLatin1String("event"))
        return QStringLiteral("event");
    return QStringLiteral("auto_awesome");
}

ReviewCard::ReviewCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("reviewCard"));
    setMaximumHeight(kMaxHeight);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);

    m_head = new QWidget;
    auto *grid = new QGridLayout(m_head);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto *icon = new VIcon(QStringLiteral("checklist"), 18, VColor::purpleHi);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("reviewHeading"));
    m_heading->setFont(vFont(13, QFont::Bold));
    m_all = new QPushButton(glyphIcon(QStringLiteral("done_all"), QColor(Qt::white)), QStringLiteral("Approve all"));
    m_all->setObjectName(QStringLiteral("approveAll"));
    // Inside a dialog, Qt could otherwise let the Enter key press this button and approve
    // everything at once.
    m_all->setAutoDefault(false);
    connect(m_all, &QPushButton::clicked, this, &ReviewCard::approveAllRequested);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(icon);
    title->addWidget(m_heading, 1);
    grid->addLayout(title, 0, 0);
    grid->addWidget(m_all, 0, 1);
    col->addWidget(m_head);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("reviewRows"));
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_scroll = kit::scrollArea(body);
    col->addWidget(m_scroll, 1);

    onTheme(this, [this, body] {
        setStyleSheet(QStringLiteral("QFrame#reviewCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                     "QFrame#reviewCard QLabel { background: transparent; border: none; }")
                          .arg(cssColor(withAlphaF(Vexo::panel, 0.6)), cssColor(Vexo::line)));
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        body->setStyleSheet(QStringLiteral("QWidget#reviewRows { background: transparent; }"));
        m_heading->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
    });
    // Starts hidden because there are no rows yet; setDrafts shows the card once it gets a list
    // with something in it.
    hide();
}

void ReviewCard::setDrafts(const QList<AiProposalPtr> &pending)
{
    // Taking an item out of the layout hands it to the caller, and deleting the item leaves its
    // widget alive, so the two are freed separately. The widget goes through deleteLater because a
    // click on one of its own buttons may have led here, and that button must outlive its signal.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (pending.isEmpty()) {
        setVisible(false);
        return;
    }
    m_heading->setText(QStringLiteral("%1 to review").arg(pending.size()));
    for (const AiProposalPtr &draft : pending) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("draftRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(8);
        h->addWidget(new VIcon(kindIcon(draft->kind()), 18, VColor::muted), 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *first = new ClampedLabel(kindLabel(draft->kind()) + QStringLiteral(" \u00b7 ") + draft->summary(), 2);
        first->setObjectName(QStringLiteral("draftSummary"));
        first->setFont(vFont(13));
        first->setColor(Vexo::text);
        lines->addWidget(first);
        const QString detail = draft->detail();
        if (!detail.isEmpty()) {
            auto *second = new ClampedLabel(detail, 1);
            second->setObjectName(QStringLiteral("draftDetail"));
            second->setFont(vFont(11.5));
            second->setColor(Vexo::faint);
            lines->addWidget(second);
        }
        // Why it cannot be saved as shown, else why its last approval failed.
        const std::optional<QString> problem = draft->problem();
        // A problem takes precedence over a failure, and only a problem blocks saving: after a
        // failed approval alone, the tick can be used to try again.
        const QString reason = problem ? *problem : draft->failure();
        if (!reason.isEmpty()) {
            auto *why = new ClampedLabel(reason, 2);
            why->setObjectName(QStringLiteral("draftProblem"));
            why->setFont(vFont(11.5));
            why->setColor(Vexo::warn);
            lines->addWidget(why);
        }
        h->addLayout(lines, 1);
        auto *save = vIconButton(QStringLiteral("check"), 18, QStringLiteral("Save it"), VColor::purpleHi);
        save->setObjectName(QStringLiteral("saveDraft"));
        // A draft that cannot be written as shown offers no approval; its reason stands above.
        save->setEnabled(!problem && !m_writing);
        // Keeps the draft's own verdict on the button, because setWriting later sees only buttons,
        // not drafts, and must not enable this one when the write ends.
        save->setProperty("approvable", !problem);
        auto *drop = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Discard"), VColor::muted);
        drop->setObjectName(QStringLiteral("discardDraft"));
        // The draft is captured by value: the loop's reference points into the caller's list,
        // which may be gone by the time of the click.
        connect(save, &QToolButton::clicked, this, [this, draft] { emit approveRequested(draft); });
        connect(drop, &QToolButton::clicked, this, [this, draft] { emit discardRequested(draft); });
        h->addWidget(save, 0, Qt::AlignTop);
        h->addWidget(drop, 0, Qt::AlignTop);
        m_rows->addWidget(row);
        // Shown now, not after the next turn of the event loop: the height below counts only
        // rows that are shown, and the card may be on screen already (a draft left after others
        // were approved or discarded).
        row->show();
    }
    m_all->setEnabled(!m_writing);
    setVisible(true);
    // Comes before the height is worked out, since the button's place affects the head's size
    // hint, which is subtracted below.
    placeButton();
    // As tall as its rows need, up to the card's limit.
    m_scroll->widget()->adjustSize();
    const int rowsH = m_scroll->widget()->sizeHint().height();
    // 24 is the card's top and bottom margins (12 + 12) and 8 the spacing between head and rows.
    // With a head 30 high, the rows get at most 260 - 24 - 8 - 30 = 198: rows that need 120 get
    // 120, rows that need 400 get 198 and scroll.
    m_scroll->setFixedHeight(std::min(rowsH, kMaxHeight - 24 - 8 - m_head->sizeHint().height()));
}

void ReviewCard::setWriting(bool writing)
{
    m_writing = writing;
    m_all->setEnabled(!writing);
    // Finds the buttons by the object name setDrafts gives them, so the two strings must stay the
    // same.
    for (QToolButton *save : findChildren<QToolButton *>(QStringLiteral("saveDraft")))
        save->setEnabled(!writing && save->property("approvable").toBool());
}

void ReviewCard::placeButton()
{
    // Beside the heading when there is room for both, else under it.
    const bool below = m_head->width() > 0 && m_head->width() < 360;
    // Leaves the grid alone unless the side changes, so a resize that does not cross the limit
    // moves nothing.
    if (below == m_below)
        return;
    m_below = below;
    auto *grid = static_cast<QGridLayout *>(m_head->layout());
    // Only frees the grid cell: the button keeps its parent and is placed again at once.
    grid->removeWidget(m_all);
    if (below)
        grid->addWidget(m_all, 1, 0, Qt::AlignLeft);
    else
        grid->addWidget(m_all, 0, 1);
}

void ReviewCard::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    placeButton();
}

} // namespace vexo
