#include "ui/dashboard/blocks/completed_dialog.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "services/error_log.h"
#include "ui/kit/argb_color.h"
#include "ui/kit/icons.h"
#include "ui/kit/painted_list.h"
#include "ui/kit/theme.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

void CompletedModel::reset(qint64 total, QList<Todo> first)
{
    beginResetModel();
    // Row numbers are int in Qt's models, so a larger count is cut to the int maximum and a
    // negative one becomes 0.
    m_total = int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
    m_pages.clear();
    m_recent.clear();
    m_asked.clear();
    m_failed.clear();
    m_pagesRead = 0;
    if (m_total > 0) {
        m_pages.insert(0, std::move(first));
        m_recent.append(0);
        m_asked.insert(0);
        m_pagesRead = 1;
    }
    endResetModel();
}

// The answer to onFetch. The mark in m_asked goes first, even when the offset turns out to lie
// outside the list, so no page stays marked as on its way after its answer came.
void CompletedModel::setPage(int offset, QList<Todo> rows)
{
    const int page = offset / kPage;
    m_asked.remove(page);
    if (offset < 0 || offset >= m_total)
        return;
    m_pages.insert(page, std::move(rows));
    // A page must stand in m_recent once only: a second, older entry would count towards the limit
    // and could evict the rows just stored.
    m_recent.removeAll(page);
    m_recent.append(page);
    // The oldest pages go; what is on screen spans two pages at most, and was just used.
    while (m_recent.size() > kKeptPages)
        m_pages.remove(m_recent.takeFirst());
    // The last page may be short: with 250 rows and offset 200 the repaint ends at row 249, not
    // 299.
    const int last = std::min(m_total, offset + kPage) - 1;
    emit dataChanged(index(offset), index(last));
}

void CompletedModel::pageFailed(int offset)
{
    m_asked.remove(offset / kPage);
    m_failed.insert(offset / kPage);
}

int CompletedModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_total; }

QVariant CompletedModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const Todo *t = index.isValid() ? todo(index.row()) : nullptr;
    return t ? QVariant(t->title) : QVariant();
}

// Const for the views, yet it updates the order of use and can start a read. The pointer leads
// into a stored page, so use it at once: a later setPage() or reset() may free those rows.
const Todo *CompletedModel::todo(int row) const
{
    if (row < 0 || row >= m_total)
        return nullptr;
    const int page = row / kPage;
    const auto it = m_pages.constFind(page);
    if (it != m_pages.constEnd()) {
        // Rows of one page are usually asked for in a run, so the list is only reordered when the
        // page changes. last() is valid because a stored page is also in m_recent.
        if (m_recent.last() != page) {
            m_recent.removeAll(page);
            m_recent.append(page);
        }
        const int at = row - page * kPage;
        // A page can hold fewer rows than the count promised; the rows beyond its end count as
        // unread.
        return at < it->size() ? &(*it)[at] : nullptr;
    }
    if (!m_asked.contains(page) && !m_failed.contains(page) && onFetch) {
        // Marked before the call, because an answer that came during onFetch would clear the mark,
        // and setting it afterwards would leave it standing.
        m_asked.insert(page);
        ++m_pagesRead;
        onFetch(page * kPage);
    }
    return nullptr;
}

namespace {

QFont titleFont() { return vFont(12.5); }
QFont tagFont() { return vFont(10.5, QFont::DemiBold); }
QFont dayFont() { return vFont(11.5); }

class CompletedDelegate : public QStyledItemDelegate {
public:
    CompletedDelegate(CompletedDialog *dialog, QObject *parent) : QStyledItemDelegate(parent), m_dialog(dialog) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {300, CompletedDialog::kRowHeight};
    }

    // Lays the row out from the right: the day, then the project tag, each moving `right`
    // leftwards, and the title gets what is left. Painting an unread row is also what starts the
    // read of its page.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const QRect row = opt.rect.adjusted(0, 3, -4, -3);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const Todo *t = m_dialog->model()->todo(index.row());
        if (!t) {
            // Its page is on the way: a quiet bar where the title will be.
            p->setPen(Qt::NoPen);
            p->setBrush(withAlphaF(Vexo::line, 0.35));
            p->drawRoundedRect(QRectF(row.left() + 24, row.center().y() - 4, row.width() * 0.5, 8), 4, 4);
            p->restore();
            return;
        }
        p->setPen(Vexo::ok);
        p->setFont(iconFont(16));
        p->drawText(QRect(row.left(), row.top(), 16, row.height()), Qt::AlignCenter,
                    glyphText(QStringLiteral("check_circle")));
        int right = row.right();

        const QString day = t->completedAt ? t->completedAt->toString(QStringLiteral("d MMM")) : QString();
        if (!day.isEmpty()) {
            const int w = QFontMetrics(dayFont()).horizontalAdvance(day);
            p->setFont(dayFont());
            p->setPen(Vexo::faint);
            p->drawText(QRect(right - w, row.top(), w, row.height()), Qt::AlignRight | Qt::AlignVCenter, day);
            right -= w + 10;
        }
        // The 16 pixel tick and a gap of 8; the placeholder bar starts at the same 24.
        const int left = row.left() + 24;
        if (t->projectId) {
            const auto it = m_dialog->projects().constFind(*t->projectId);
            // A project missing from the map handed to the dialog gives no tag, and the title uses
            // the space.
            if (it != m_dialog->projects().constEnd()) {
                const QColor pc = argb(it->colorValue);
                const QFontMetrics fm(tagFont());
                // The tag takes at most a third of the free width, but may always use 40 pixels.
                // With 300 free it is 100 wide at most: 88 for the name and 12 for padding.
                const int maxW = std::max(40, (right - left) / 3);
                const QString name = fm.elidedText(it->name, Qt::ElideRight, maxW - 12);
                const int w = fm.horizontalAdvance(name) + 12;
                const QRectF tag(right - w, row.center().y() - 9, w, 18);
                p->setPen(Qt::NoPen);
                p->setBrush(withAlphaF(pc, 0.14));
                p->drawRoundedRect(tag, 6, 6);
                p->setPen(pc);
                p->setFont(tagFont());
                p->drawText(tag, Qt::AlignCenter, name);
                right -= w + 8;
            }
        }
        p->setFont(titleFont());
        p->setPen(Vexo::text);
        const QRect title(left, row.top(), std::max(0, right - left), row.height());
        p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont()).elidedText(t->title, Qt::ElideRight, title.width()));
        p->restore();
    }

private:
    CompletedDialog *m_dialog;
};

// As tall as its rows; the card's height limit makes it scroll.
class CompletedList : public PaintedList {
public:
    explicit CompletedList(QWidget *parent) : PaintedList(parent, Pointer::own) { setMouseTracking(false); }
    QSize sizeHint() const override
    {
        const int rows = model() ? model()->rowCount() : 0;
        // Multiplied in 64 bits, since a very large row count times 28 would overflow an int. 142
        // rows ask for 3976 pixels; from 143 on the height stays at 4000, plus the frame.
        return {300, int(std::min<qint64>(qint64(rows) * CompletedDialog::kRowHeight, 4000)) + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override { return {120, 3 * CompletedDialog::kRowHeight}; }
};

} // namespace

CompletedDialog::CompletedDialog(QWidget *parent, const QString &title, QDateTime from, QDateTime to,
                                 CompletedPage first, QHash<qint64, Project> projects)
    : VexoModal(parent), m_from(std::move(from)), m_to(std::move(to)), m_projects(std::move(projects))
{
    setObjectName(QStringLiteral("completedDialog"));
    setWindowTitle(title);
    setCardWidth(520);
    setCardMaxHeight(620);
    m_model = new CompletedModel(this);
    m_model->onFetch = [this](int offset) { runLogged(fetch(offset)); };
    // The count must cover the rows in hand, whatever the page reports as its total. It is taken
    // before the rows are moved into the model.
    const qint64 total = std::max<qint64>(first.total, first.rows.size());
    m_model->reset(total, std::move(first.rows));

    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 16, 12, 16);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(vLabel(title, TextRole::headlineSmall));
    m_count = text(groupedCount(total), 13, VColor::muted);
    m_count->setObjectName(QStringLiteral("completedCount"));
    head->addWidget(m_count);
    head->addStretch();
    auto *close = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("completedClose"));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    head->addWidget(close);
    col->addLayout(head);

    if (total == 0) {
        m_empty = new QLabel(kEmptyText);
        m_empty->setObjectName(QStringLiteral("completedEmpty"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setMinimumHeight(80);
        recolor(m_empty, VColor::muted);
        col->addWidget(m_empty, 1);
        // Without rows no list is made, so list() returns null from here on.
        return;
    }
    auto *list = new CompletedList(card());
    list->setObjectName(QStringLiteral("completedList"));
    list->setModel(m_model);
    list->setItemDelegate(new CompletedDelegate(this, list));
    m_list = list;
    col->addWidget(list, 1);
}

QCoro::Task<> CompletedDialog::fetch(int offset)
{
    // The dialog can be closed and destroyed while the read runs, so the model is only touched
    // after checking this pointer.
    QPointer<CompletedDialog> self(this);
    try {
        CompletedPage page =
            co_await ops::completedPage(AppDb::instance(), m_from, m_to, offset, CompletedModel::kPage, false);
        if (self)
            self->m_model->setPage(offset, std::move(page.rows));
    } catch (...) {
        if (self)
            self->m_model->pageFailed(offset);
        // Passed on after the page is marked, so that runLogged() still gets the error.
        throw;
    }
}

QCoro::Task<> CompletedDialog::show(QPointer<QWidget> anchor, QString title, QDateTime from, QDateTime to,
                                    QHash<qint64, Project> projects)
{
    // The period is passed as it is here and moved only into the dialog, after the read. If the
    // read throws, no dialog has been made yet.
    CompletedPage first = co_await ops::completedPage(AppDb::instance(), from, to, 0, CompletedModel::kPage, true);
    if (!anchor)
        co_return;
    auto *dlg = new CompletedDialog(anchor->window(), title, std::move(from), std::move(to), std::move(first),
                                    std::move(projects));
    co_await runModal(dlg);
}

} // namespace vexo
