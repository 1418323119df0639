// Projects, their builds, text templates and project files.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/projects.h"

#include <QList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
QCoro::Task<QList<Project>> projects(AppDb &db);
// Inserts or updates; answers the row's id.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveProject(AppDb &db, Project project, std::optional<Project> loaded = std::nullopt);
// Removes the project with its to-dos and notes and answers them, for the Undo; reminders,
// builds, files, meetings, focus sessions and goals that point at it stay.
QCoro::Task<RemovedRows> deleteProject(AppDb &db, qint64 id);

QCoro::Task<QList<AppBuild>> buildsFor(AppDb &db, qint64 projectId);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveBuild(AppDb &db, AppBuild build, std::optional<AppBuild> loaded = std::nullopt);
// Unlinks the build's to-dos, then removes it.
QCoro::Task<RemovedRows> deleteBuild(AppDb &db, qint64 id); // its to-dos stay, without it; answered for the Undo

// Template rows: id, name, kind ("todos", "note" or "journal"), body, createdAt.
QCoro::Task<QList<QVariantMap>> templates(AppDb &db);
// Returns the template's id (the new one after an insert); createdAt is renewed on every save.
// With `loaded` (the row as its editor opened it) only the name, kind or body the edit changed
// is written.
QCoro::Task<qint64> saveTemplate(AppDb &db, std::optional<qint64> id, QString name, QString kind, QString body,
                                 std::optional<QVariantMap> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteTemplate(AppDb &db, qint64 id); // answered for the Undo
// Turns a template into a note, a journal paragraph or to-dos; returns the message to show.
QCoro::Task<QString> applyTemplate(AppDb &db, QVariantMap tmpl);

// Project file rows: id, projectId, name, path, addedAt.
QCoro::Task<QList<QVariantMap>> projectFiles(AppDb &db, qint64 projectId);
QCoro::Task<> addProjectFile(AppDb &db, qint64 projectId, QString name, QString path);
QCoro::Task<RemovedRows> deleteProjectFile(AppDb &db, qint64 id); // the file stays on disk for the Undo
} // namespace ops

} // namespace vexo
