#include "services/cover_files.h"

#include "core/app_db.h"
#include "services/http_fetch.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vexo::cover_files {

namespace {
// Smaller answers are error pages or placeholders, not pictures.
constexpr qsizetype kMinPictureBytes = 1000;
} // namespace

QString artDir() { return AppDb::subDir(QStringLiteral("art")); }

QString safeName(const QString &id)
{
    QString out = id;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                          u == '.' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return out;
}

QString destFor(const QString &prefix, const QString &key)
{
    // The prefix too may come from a record (a game's source, a title's kind): both parts are
    // made safe, so the name is one component that cannot leave the art folder.
    return QDir(artDir()).filePath(safeName(prefix) + QLatin1Char('_') + safeName(key) + QStringLiteral(".jpg"));
}

bool isKept(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() > 0;
}

bool saveAnswer(const HttpAnswer &answer, const QString &dest)
{
    if (!answer.reached || answer.status != 200 || answer.body.size() <= kMinPictureBytes)
        return false;
    // Written beside the old cover and renamed over it only when complete.
    QSaveFile f(dest);
    return f.open(QIODevice::WriteOnly) && f.write(answer.body) == answer.body.size() && f.commit();
}

} // namespace vexo::cover_files
