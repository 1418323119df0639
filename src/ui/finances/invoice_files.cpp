#include "ui/finances/invoice_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexo {

QString invoiceBaseName(const QString &title)
{
    QString kept;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' ||
                        u == '_' || u == '.' || u == '-';
        if (ok)
            kept += c;
    }
    kept = kept.trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
    // Dots only ("." or "..") would name a folder, not a file.
    if (kept.isEmpty() || kept.count(QLatin1Char('.')) == kept.size())
        return QStringLiteral("invoice");
    return kept;
}

std::optional<QString> copyInvoice(const QString &source, const QString &title, const QDateTime &now,
                                   const QString &folder)
{
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QString suffix = QFileInfo(source).suffix().toLower();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QString stem = invoiceBaseName(title) + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString name = stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + ext;
        const QString target = QDir(root).filePath(name);
        // The name is one component by construction; check anyway that it lands in the folder.
        if (QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != root)
            return std::nullopt;
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy never replaces an existing file, so a name taken meanwhile fails here.
        if (QFile::copy(source, target))
            return target;
        if (!QFileInfo::exists(target))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vexo
