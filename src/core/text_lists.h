// Muscle keys with their labels, and the one-entry-per-line changelog of a build.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vexo {

// The 14 muscle keys and their labels, in display order.
const QList<QPair<QString, QString>> &muscleLabels();
QString muscleLabel(const QString &key);

QStringList changelogItems(const QString &text);
QString changelogText(const QStringList &entries);

} // namespace vexo
