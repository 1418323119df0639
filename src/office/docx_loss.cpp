#include "office/docx_loss.h"

#include "office/zip_archive.h"

#include <QRegularExpression>

namespace vexo {

bool docxDropsContent(const QByteArray &bytes)
{
    ZipReader zip(bytes);
    static const QRegularExpression extraPart(
        QStringLiteral("^word/(header\\d*|footer\\d*|footnotes|endnotes|comments)\\.xml$"));
    for (const QString &name : zip.names())
        if (extraPart.match(name).hasMatch())
            return true;
    if (!zip.contains(QStringLiteral("word/document.xml")))
        return false;
    const QString xml = QString::fromUtf8(zip.read(QStringLiteral("word/document.xml")));
    // A run property that changes how text looks, or a table; an explicit "off" switch changes
    // nothing that would be lost.
    static const QRegularExpression kept(
        QStringLiteral("<w:(tbl|b|i|u|strike|dstrike|color|sz|highlight|rFonts|vertAlign|caps|smallCaps)"
                       "(\\s[^>]*)?/?>"));
    static const QRegularExpression off(QStringLiteral("w:val=\"(0|false|none)\""));
    auto it = kept.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == QLatin1String("tbl") || !off.match(m.captured(2)).hasMatch())
            return true;
    }
    return false;
}

} // namespace vexo
