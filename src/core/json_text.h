// The one JSON string writer of the program: the export document, the JSON that records keep in
// their columns and the bodies sent to model servers all quote text through it, so a quote, a
// backslash or a control character is escaped the same way everywhere (\" \\ \n \r \t \b \f, the
// rest as \u00XX) and everything else is written as UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace vexo::json_text {

// What a string does with half of a surrogate pair on its own, which has no UTF-8 form.
enum class LoneSurrogate {
    // Its \uXXXX escape, as Qt's own JSON writer writes it: text read from elsewhere survives
    // being written here and read back.
    Escape,
    // U+FFFD: for readers that refuse the escape (the model servers answer such a body with an error).
    Replace,
};

// Appends `text` as a quoted JSON string.
void appendString(QByteArray &out, QStringView text, LoneSurrogate lone);
// Appends UTF-8 bytes as a quoted JSON string, copying what needs no escape. Bytes that are not
// valid UTF-8 are written with replacement characters, so the text always decodes.
void appendUtf8(QByteArray &out, QByteArrayView utf8);

} // namespace vexo::json_text
