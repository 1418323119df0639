// The package layer the three office formats share: relationship parts, how their targets resolve
// to entry names, and the main part a package names through its own relationships.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace vexo {

class ZipReader;

struct OpcRelationship {
    QString id;
    QString type;    // the last segment of the type, as "worksheet"
    QString target;  // the entry it names; empty for an external target
    QString written; // the target as the part writes it
    bool external = false;
};

// "xl/" for "xl/workbook.xml"; "" for a part at the root.
QString opcPartDir(const QString &part);
// The relationships part of a part: "xl/_rels/workbook.xml.rels".
QString opcRelsPartOf(const QString &part);
// A target resolved against the folder of the part that names it; "/" starts at the root.
QString opcResolveTarget(const QString &baseDir, const QString &target);
// The Relationship elements of a relationships part. Throws OfficeError naming `part` when its XML
// is not well-formed.
QList<OpcRelationship> parseOpcRels(const QString &xml, const QString &part, const QString &baseDir);
// The entry the package relationships name as the main document ("officeDocument"), when it
// exists; else `fallback`. Word Online, for one, names it word/document2.xml.
QString opcMainPart(ZipReader &zip, const QString &fallback);

// Checks a package about to be saved, read back from its bytes: every XML part (".xml", ".rels")
// whose bytes differ from `original(name)` (null for a new part) must read as XML as strictly as
// its original did (xmlStrictness), a new part as strict readers need. Throws OfficeError naming
// the first part that fails, or the archive's error.
void checkRewrittenXmlParts(const QByteArray &saved,
                            const std::function<const QByteArray *(const QString &name)> &original);

} // namespace vexo
