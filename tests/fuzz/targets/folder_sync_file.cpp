// Another installation's exchange file, as folder sync and the LAN merge fold it in: whatever the
// text, the merge either completes or rolls back whole, leaves the store sound with no deleted
// identity alive, and merging the same file again changes nothing.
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
    const QJsonObject tables = doc.object().value(QStringLiteral("tables")).toObject();
    Sql &sql = freshStore();
    // A local row the document may edit or delete.
    sql.exec(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES ('local', '0123456789abcdef01', "
                            "'2026-03-01T10:00:00.000')"));
    const QList<qint64> before = rowCounts(sql);
    const auto keepDevice = [](const QString &key) { return key == QLatin1String("folder_sync_device"); };
    try {
        ops::detail::mergeTables(sql, tables, keepDevice);
    } catch (const SqlError &) {
        FUZZ_CHECK(rowCounts(sql) == before, input);
        FUZZ_CHECK(storeProblem(sql).isEmpty(), input);
        return 0;
    }
    FUZZ_CHECK(storeProblem(sql).isEmpty(), input);
    const QList<qint64> once = rowCounts(sql);
    const ops::MergeCounts again = ops::detail::mergeTables(sql, tables, keepDevice);
    FUZZ_CHECK(again.changes == 0 && rowCounts(sql) == once, input);
    return 0;
}
