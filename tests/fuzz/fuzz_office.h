// Office packages from outside: an input that is a ZIP archive is read as the whole package;
// any other input is the XML of the package's main part, wrapped into an otherwise sound
// package, so that the XML readers are reached as often as the archive reader.
#pragma once

#include "office/office_error.h"
#include "office/zip_archive.h"

#include <QByteArray>
#include <QList>

namespace vexo::fuzz {

inline QByteArray officePackage(const QByteArray &input, const QString &mainPart, QList<ZipEntry> rest = {})
{
    if (input.startsWith("PK"))
        return input;
    rest.prepend(ZipEntry(mainPart, input));
    return writeZip(rest);
}

// Why a save's own read-back check refused what the writer made; empty when it passed. A sound
// save must never be refused, whatever the file held.
template <typename Check>
QString refusalOf(Check check)
{
    try {
        check();
    } catch (const OfficeError &e) {
        return e.message();
    }
    return {};
}

} // namespace vexo::fuzz
