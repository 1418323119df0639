// Open to-dos per project, for the projects grid, which shows every count after every write.
#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

// Project id → number of open to-dos, in one grouped read; a project without any has no entry.
QCoro::Task<QHash<qint64, int>> openTodoCounts(AppDb &db);

namespace detail {
QString openTodoCountsQuery();
} // namespace detail

} // namespace ops
} // namespace vexo
