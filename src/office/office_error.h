// The one error type of the office formats engine. Its text is a finished phrase that the editors
// show after "Could not open file: Exception: " or "Save failed: ", and document text after
// "could not read it: ".
#pragma once

#include <QString>
#include <stdexcept>

namespace vexo {

class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

namespace office_errors {
inline const QString tooLarge = QStringLiteral("the document is too large to open");
inline const QString notZip = QStringLiteral("the file is not a ZIP archive");
inline const QString damagedZip = QStringLiteral("the ZIP archive is damaged");
inline const QString notDocx = QStringLiteral("not a valid .docx");
inline const QString noSlides = QStringLiteral("no slides found");
inline const QString noSheets = QStringLiteral("the workbook has no sheets");
// A save whose written package failed its read-back; the file on disk was not touched.
inline QString notSaved(const QString &reason) { return reason + QStringLiteral("; the file was left as it was"); }
} // namespace office_errors

} // namespace vexo
