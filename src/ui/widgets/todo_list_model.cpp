/*
 * Maps row numbers onto two lists: the open to-dos, then a gap, a caption and the done ones.
 * rowCount and item spell out the same arrangement and must change together, as must the row
 * numbers announced by appendOpen and moveOpen.
 */
#include "ui/widgets/todo_list_model.h"

#include "ui/kit/theme.h"

namespace vexo {

QString TodoTagRules::tag(const Todo &t) const
{
    if (t.buildId && buildTags.contains(*t.buildId))
        return buildTags.value(*t.buildId);
    if (showTags && t.projectId && projects.contains(*t.projectId))
        return projects.value(*t.projectId).name;
    return {};
}

// Tests in the same order as tag, so that text and colour match.
QColor TodoTagRules::color(const Todo &t) const
{
    if (t.buildId && buildTags.contains(*t.buildId))
        return Vexo::warn;
    if (showTags && t.projectId && projects.contains(*t.projectId))
        return QColor::fromRgba(projects.value(*t.projectId).color());
    return Vexo::purpleHi;
}

void TodoListModel::setLists(QList<Todo> open, qint64 total, QList<Todo> done, bool withDone)
{
    beginResetModel();
    m_open = std::move(open);
    // Never below the rows already loaded, even if the count passed in is smaller.
    m_total = std::max<qint64>(total, m_open.size());
    pageDone();
    m_done = std::move(done);
    // Without done rows the caption and the gap are left out too.
    m_withDone = withDone && !m_done.isEmpty();
    endResetModel();
}

void TodoListModel::setTagRules(TodoTagRules rules)
{
    m_tags = std::move(rules);
    if (!m_open.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_open.size()) - 1));
}

void TodoListModel::appendOpen(const QList<Todo> &more)
{
    pageDone();
    if (more.isEmpty()) {
        m_total = m_open.size(); // fewer than counted: the list ends here
        return;
    }
    const int at = int(m_open.size());
    // The gap row between open and done rows appears with the first open row.
    const int gap = m_withDone && at == 0 ? 1 : 0;
    // With done rows shown and no open ones, adding 3 announces rows 0 to 3: the three and the
    // gap.
    beginInsertRows({}, at, at + int(more.size()) - 1 + gap);
    m_open += more;
    m_total = std::max<qint64>(m_total, m_open.size());
    endInsertRows();
}

void TodoListModel::moveOpen(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_open.size() || to >= m_open.size())
        return;
    // Qt wants the row to insert before, counted before the move: moving 1 down to 3 passes 4,
    // while moving 3 up to 1 passes 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_open.move(from, to);
    endMoveRows();
}

int TodoListModel::rowCount(const QModelIndex &) const
{
    const int open = loadedOpen();
    if (!m_withDone)
        return open;
    // With 5 open and 2 done rows this gives 5 + 1 + 1 + 2 = 9.
    return open + (open > 0 ? 1 : 0) + 1 + int(m_done.size());
}

// With 5 open rows, row 5 is the gap, row 6 the caption and row 7 the first done to-do: 7 less 5
// open, less the gap, less the caption is 0.
TodoListModel::Item TodoListModel::item(int row) const
{
    if (row < m_open.size())
        return {Open, m_open[row]};
    row -= int(m_open.size());
    if (!m_open.isEmpty()) {
        if (row == 0)
            return {Gap, Todo()};
        --row;
    }
    if (row == 0)
        return {Caption, Todo()};
    return {Done, m_done.value(row - 1)};
}

QVariant TodoListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return item(index.row()).todo.title;
    return {};
}

} // namespace vexo
