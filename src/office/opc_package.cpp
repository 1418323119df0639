/*
 * Turns package relationships into archive entry names and checks the XML of a package about to be
 * saved. parseOpcRels reads a relationships part and passes each internal target through
 * opcResolveTarget, so the results can be looked up in the archive directly; opcMainPart relies on
 * this to find the main document. checkRewrittenXmlParts works at the other end, reading saved
 * bytes back and comparing them with the originals its caller supplies.
 */
#include "office/opc_package.h"

#include "office/office_error.h"
#include "office/xml_names.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QDir>
#include <QXmlStreamReader>

namespace vexo {

QString opcPartDir(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString opcRelsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString opcResolveTarget(const QString &baseDir, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target).mid(1);
    // With base "xl/" the target "../docProps/app.xml" cleans to "docProps/app.xml". A "../" still
    // in front would climb above the package root, where no entry lies, so it is dropped.
    QString path = QDir::cleanPath(baseDir + target);
    while (path.startsWith(QLatin1String("../")))
        path.remove(0, 3);
    return path;
}

QList<OpcRelationship> parseOpcRels(const QString &xml, const QString &part, const QString &baseDir)
{
    QList<OpcRelationship> out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names(XmlNs::PackageRels);
    while (!reader.atEnd()) {
        if (names.next(reader) != QXmlStreamReader::StartElement ||
            !names.is(reader, XmlNs::PackageRels, QLatin1String("Relationship")))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        OpcRelationship r;
        r.id = a.value(QLatin1String("Id")).toString();
        const QStringView type = a.value(QLatin1String("Type"));
        // Without a slash lastIndexOf gives -1, and the slice from 0 keeps the whole type.
        r.type = type.sliced(type.lastIndexOf(QLatin1Char('/')) + 1).toString();
        r.external = a.value(QLatin1String("TargetMode")) == QLatin1String("External");
        r.written = a.value(QLatin1String("Target")).toString();
        if (!r.external)
            r.target = opcResolveTarget(baseDir, r.written);
        out.append(r);
    }
    throwIfXmlError(reader, part);
    return out;
}

QString opcMainPart(ZipReader &zip, const QString &fallback)
{
    const QString rels = QStringLiteral("_rels/.rels");
    if (!zip.contains(rels))
        return fallback;
    // The root relationships resolve against an empty folder, so "word/document.xml" stays as
    // written.
    for (const OpcRelationship &r : parseOpcRels(decodeUtf8Part(zip.read(rels), rels), rels, QString()))
        if (r.type == QLatin1String("officeDocument") && zip.contains(r.target))
            return r.target;
    return fallback;
}

void checkRewrittenXmlParts(const QByteArray &saved,
                            const std::function<const QByteArray *(const QString &name)> &original)
{
    ZipReader zip(saved);
    for (const ZipEntry &e : zip.readAll()) {
        if (e.isDir() || !(e.name.endsWith(QLatin1String(".xml")) || e.name.endsWith(QLatin1String(".rels"))))
            continue;
        const QByteArray *before = original(e.name);
        if (before && *before == e.data)
            continue;
        // A part is held to the strictness its original met: a file that was already odd still saves.
        const int wanted = before ? xmlStrictness(*before) : 2;
        // A strictness of 0 in the original asks nothing of the new bytes, so they are not
        // measured at all.
        if (wanted > 0 && xmlStrictness(e.data) < wanted)
            throw OfficeError(
                office_errors::notSaved(QStringLiteral("the written %1 is not well-formed XML").arg(e.name)));
    }
}

} // namespace vexo
