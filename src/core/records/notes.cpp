/*
 * Splits a note's text into title and body, and maps notes to rows and back. The image list
 * travels as one JSON array in a text column. Reading is strict about that array, since one bad
 * element rejects the whole row, but lenient about the update time.
 */
#include "core/records/notes.h"

#include "core/records/moment_cols.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vexo {

QString Note::title() const
{
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // Only the first line counts, even when blank: "\nmilk" has the title "Note" and the body
    // "milk".
    const QString first = (nl < 0 ? text : text.left(nl)).trimmed();
    return first.isEmpty() ? QStringLiteral("Note") : first;
}

QString Note::body() const
{
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return nl < 0 ? QString() : text.mid(nl + 1).trimmed();
}

QVariantMap Note::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("text"), text},
        {QStringLiteral("projectId"), optIdValue(projectId)},
        {QStringLiteral("pinned"), pinned ? 1 : 0},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("images"),
         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(images)).toJson(QJsonDocument::Compact))},
        {QStringLiteral("updatedAt"), momentValue(updatedAt)},
    };
}

Note Note::fromRow(const Row &r)
{
    Note n;
    n.id = r.optInteger(u"id");
    n.text = r.requireText(u"text");
    n.projectId = r.optInteger(u"projectId");
    n.pinned = r.flag(u"pinned");
    n.folder = r.text(u"folder");
    const QVariant images = r.value(u"images");
    // A null column means no images and leaves the list empty; any other value must parse.
    if (!images.isNull()) {
        if (images.typeId() != QMetaType::QString)
            throw RowError(QStringLiteral("column images is not text"));
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(images.toString().toUtf8(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isArray())
            throw RowError(QStringLiteral("column images is not a JSON array"));
        for (const QJsonValue &v : doc.array()) {
            if (!v.isString())
                throw RowError(QStringLiteral("column images holds a value that is not text"));
            n.images << v.toString();
        }
    }
    // An unreadable time keeps the default, the moment this record was built, so such a note reads
    // as just updated.
    if (auto u = readOptMoment(r, u"updatedAt"))
        n.updatedAt = *u;
    return n;
}

} // namespace vexo
