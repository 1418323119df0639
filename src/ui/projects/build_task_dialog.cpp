/*
 * Asks for one line of text and saves it as a to-do linked to the given build and to that build's
 * project. The prompt passes what was typed to addTask, which trims it and writes the record.
 */
#include "ui/projects/build_task_dialog.h"

#include "core/app_db.h"
#include "core/ops/todo_ops.h"
#include "services/error_log.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/theme.h"

namespace vexo {

namespace {

QCoro::Task<> addTask(AppBuild build, QString text)
{
    const QString title = text.trimmed();
    // Returning normally counts as success for the prompt, so it closes.
    if (title.isEmpty() || !build.id)
        co_return;
    Todo t;
    t.title = title;
    t.projectId = build.projectId;
    t.buildId = build.id;
    co_await ops::saveTodo(AppDb::instance(), t);
}

} // namespace

QCoro::Task<> showBuildTaskDialog(QWidget *parent, AppBuild build)
{
    TextPromptSetup setup;
    setup.title = QStringLiteral("Task for ") + build.label();
    setup.placeholder = QStringLiteral("What needs doing?");
    setup.primary = QStringLiteral("Add");
    setup.failure = QStringLiteral("Could not add the task");
    setup.name = QStringLiteral("buildTask");
    setup.enterSubmits = true;
    setup.width = 400;
    auto asked =
        promptText(parent, std::move(setup), [build](QString text) { return addTask(build, std::move(text)); });
    co_await std::move(asked);
}

} // namespace vexo
