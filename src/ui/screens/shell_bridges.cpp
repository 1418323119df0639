#include "ui/screens/shell_bridges.h"

#include "core/app_db.h"

namespace vexo {

IdleFocus &IdleFocus::instance()
{
    static IdleFocus f;
    return f;
}

IdleAlerts &IdleAlerts::instance()
{
    static IdleAlerts a;
    return a;
}

QCoro::Task<QList<ShellAlert>> IdleAlerts::compute()
{
    // a copy: QCoro's co_return moves from whatever lvalue it is handed, members included
    QList<ShellAlert> out = fixedForTests;
    co_return out;
}

ShellHooks &ShellHooks::instance()
{
    static ShellHooks h;
    return h;
}

QCoro::Task<bool> hasAnyProject()
{
    auto job = AppDb::instance().run(
        [](Sql &sql) { return sql.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM projects)")).toInt() == 1; });
    co_return co_await job;
}

} // namespace vexo
