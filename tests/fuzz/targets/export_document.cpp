// The export document as the replacing import reads it (a backup file, a pushed body): whatever
// the text, the import either replaces the tables or refuses the document with nothing changed,
// and never leaves the stamping guard on or the file unsound.
#include "core/ops/sync_ops.h"
#include "fuzz_input.h"
#include "fuzz_store.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const QString input = QString::fromUtf8(bytes);
    Sql &sql = freshStore();
    const QList<qint64> before = rowCounts(sql);
    const auto keepTheme = [](const QString &key) { return key == QLatin1String("theme"); };
    try {
        ops::detail::replaceTables(sql, doc.object().value(QStringLiteral("tables")).toObject(), keepTheme);
    } catch (const SqlError &) {
        FUZZ_CHECK(rowCounts(sql) == before, input);
    }
    const QString problem = storeProblem(sql);
    FUZZ_CHECK(problem.isEmpty() || problem.endsWith(QLatin1String("a live row with a tombstone")), input);
    return 0;
}
