// The project files panel without widgets: the kinds of new file, the names and places of stored
// copies, their colours and icons, and the writes (copy, create, delete) run off the interface
// thread before the store hears of them.
#pragma once

#include "core/ops/removal_ops.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

enum class NewFileKind { document, spreadsheet, text };
inline constexpr NewFileKind kNewFileKinds[] = {NewFileKind::document, NewFileKind::spreadsheet, NewFileKind::text};
// "document", "spreadsheet", "text".
QString newFileValue(NewFileKind k);
// "New Word document", "New spreadsheet", "New text file".
QString newFileMenuText(NewFileKind k);
// "docx", "xlsx", "txt".
QString newFileExtension(NewFileKind k);

// One file-name component of a typed or picked name: trimmed, everything up to the last "/" or "\"
// dropped; none when what is left is empty, "." or "..".
std::optional<QString> fileNameComponent(const QString &typed);
// The shown name of a new file: the component, with "." and the kind's extension unless it already
// ends with them (in any case).
std::optional<QString> newFileName(const QString &typed, NewFileKind kind);

// The extension after the last "." of a name, lower-cased (the whole name without one).
QString fileExtensionOf(const QString &name);
QColor fileColorFor(const QString &name);
enum class FileIconKind { document, grid, presentation, pdf, image, generic };
FileIconKind fileIconFor(const QString &name);
char32_t fileGlyph(FileIconKind k);

// Where a copy named `name` goes in `filesDir`: "<ms>_<name>", with " (2)", " (3)" … before the
// extension while that file (or a link of that name) exists. Throws when the place would not lie
// inside the folder.
QString storedFilePath(const QString &filesDir, qint64 ms, const QString &name);
// Whether `path`, links resolved, lies inside `folder` (links resolved).
bool liesInside(const QString &path, const QString &folder);
// The copy to open for a stored path: the store's own look-up, kept inside the data folder.
QString openableFilePath(const QString &storedPath);

// "Could not <verb> <name>: <reason>": how the panel reports a write that failed.
QString fileFailureText(const QString &verb, const QString &name, const std::exception &error);

// Copies the picked file into the files folder and adds its row. Throws when the copy or the row
// fails; no row is added then, and no copy is left behind.
QCoro::Task<> attachProjectFile(qint64 projectId, QString picked);
// Writes an empty file of the kind and adds its row; the stored path, or none for a name that is
// refused. Throws when the write or the row fails; no file is left behind then.
QCoro::Task<std::optional<QString>> createProjectFile(qint64 projectId, QString typed, NewFileKind kind);
// Removes the row and answers it for the Undo; the copy stays on disk until ops::removeKeptFiles.
QCoro::Task<RemovedRows> removeProjectFile(QVariantMap row);

} // namespace vexo
