// The templates as a list shows them (no bodies), and one template whole for its use or its
// editor. Writes and the other reads of templates are projects' (core/ops/project_ops.h).
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// One template's line in a list.
struct TemplateItem {
    qint64 id = 0;
    QString name;
    QString kind; // "todos", "note" or "journal"
    bool operator==(const TemplateItem &) const = default;
};

namespace ops {
// Every template by name, case folded, as ops::templates orders them.
QCoro::Task<QList<TemplateItem>> templateItems(AppDb &db);
// The template's row as ops::templates gives it; none once it is gone.
QCoro::Task<std::optional<QVariantMap>> templateRow(AppDb &db, qint64 id);
} // namespace ops

} // namespace vexo
