// A request to the LAN sync server, as the other device (or anyone on the network) sends it:
// the head is read or refused without failing, a body length is a plain number within the cap,
// and an asset path either maps to a file inside its asset folder or is refused.
#include "core/app_db.h"
#include "fuzz_input.h"
#include "services/lan_http_server.h"
#include "services/sync_assets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vexo;
using namespace vexo::fuzz;

namespace {

// A data folder with asset folders, a file, and a link that leads out of its folder.
const QString &dataDir()
{
    static QTemporaryDir *tmp = [] {
        auto *t = new QTemporaryDir;
        QDir d(t->path());
        for (const QString &f : AppDb::assetFolders())
            d.mkpath(f);
        d.mkpath(QStringLiteral("outside"));
        QFile cover(d.filePath(QStringLiteral("art/cover.png")));
        (void)cover.open(QIODevice::WriteOnly);
        QFile::link(d.filePath(QStringLiteral("outside")), d.filePath(QStringLiteral("art/away")));
        QFile::link(d.filePath(QStringLiteral("vexo_portal.db")), d.filePath(QStringLiteral("notes/db.md")));
        return t;
    }();
    static const QString path = QDir(tmp->path()).canonicalPath();
    return path;
}

void checkInside(const QString &file, const QString &input)
{
    const QString clean = QDir::cleanPath(file);
    const QString rel = QDir(dataDir()).relativeFilePath(clean);
    FUZZ_CHECK(!rel.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(rel), input);
    FUZZ_CHECK(AppDb::assetFolders().contains(rel.section(QLatin1Char('/'), 0, 0)), input);
    FUZZ_CHECK(rel.contains(QLatin1Char('/')), input);
    const QFileInfo info(clean);
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        const QString folder = QDir(dataDir()).filePath(rel.section(QLatin1Char('/'), 0, 0));
        FUZZ_CHECK(real.startsWith(folder + QLatin1Char('/')), input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString input = QString::fromUtf8(bytes);
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    HttpRequest request;
    if (LanHttpServer::parseHead(end < 0 ? bytes : bytes.left(end), request))
        return 0;
    qint64 length = -1;
    if (!LanHttpServer::bodyLength(request, length))
        FUZZ_CHECK(length >= 0 && length <= LanHttpServer::kMaxBody, input);
    (void)request.header("x-sync-code");
    const std::optional<QString> p = request.queryItem(QStringLiteral("p"));
    const QString path = p.value_or(request.path.mid(1));
    try {
        checkInside(sync_assets::assetFile(dataDir(), path), input);
    } catch (const BadAssetPath &) {
    }
    try {
        const QString reduced = sync_assets::reducedPath(path);
        FUZZ_CHECK(reduced.count(QLatin1Char('/')) == 1, input);
        checkInside(sync_assets::assetFile(dataDir(), reduced), input);
    } catch (const BadAssetPath &) {
    }
    return 0;
}
