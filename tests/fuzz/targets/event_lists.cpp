// An event's list columns (JSON arrays of text, such as its tickets) read leniently: any text
// gives a list, and a list of plain strings reads as those strings.
#include "core/records/events.h"
#include "fuzz_input.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const QStringList list = EventItem::_decodeList(text);
    const QStringList again = EventItem::_decodeList(
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact)));
    FUZZ_CHECK(again == list, text);
    return 0;
}
