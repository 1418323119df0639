/*
 * Turns the stored window rectangle into JSON text and back. Reading is all or nothing: anything
 * but four finite numbers with a positive size gives nullopt, so a caller never sees a half-filled
 * rectangle.
 */
#include "ui/frame/window_bounds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace vexo {

std::optional<WindowBounds> parseWindowBounds(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    double v[4];
    const char *keys[] = {"l", "t", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue x = o.value(QLatin1String(keys[i]));
        // A missing key yields an undefined value, for which isDouble() is false, so it ends here
        // just like a string.
        if (!x.isDouble() || !std::isfinite(x.toDouble()))
            return std::nullopt;
        v[i] = x.toDouble();
    }
    // A window of no size could not be seen or grabbed again.
    if (v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return WindowBounds{v[0], v[1], v[2], v[3]};
}

namespace {
// Whole numbers keep one decimal ("10.0"), others their shortest exact form.
QString number(double v)
{
    // So 10 is written as "10.0" and 10.5 as "10.5"; from 1e15 on, whole numbers take the shortest
    // form too.
    if (std::floor(v) == v && std::abs(v) < 1e15)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString formatWindowBounds(const WindowBounds &b)
{
    return QStringLiteral("{\"l\":%1,\"t\":%2,\"w\":%3,\"h\":%4}")
        .arg(number(b.l), number(b.t), number(b.w), number(b.h));
}

} // namespace vexo
