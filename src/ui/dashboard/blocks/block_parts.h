// Pieces the dashboard's blocks share inside the dashboard: columns, the centred note, amounts
// that blur while hidden, event marks, and store writes nobody waits for.
#pragma once

#include "core/records/collections.h"
#include "core/records/events.h"
#include "core/records/todos.h"
#include "core/records/tracking.h"
#include "ui/kit/tint.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class MoneyText;

namespace dashblocks {

// An amount that blurs itself in place while amounts are hidden.
MoneyText *moneyText(double amount, double px, kit::Tint color, int weight);

// A vertical scroller without frame whose column the caller fills.
QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out = nullptr);
// The same, added to `host` with a stretch of 1.
QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing = 2);

QVBoxLayout *blockColumn(QWidget *w, int spacing = 6);
QLabel *centred(const QString &s, QWidget *parent = nullptr);

QString eventIcon(EventTag t);
kit::Tint eventTint(EventTag t);

QCoro::Task<> saveMediaCopy(MediaItem m, QPointer<QWidget> anchor);
// Saves a setting; the write reloads the dashboard's part that shows it.
QCoro::Task<> setSettingTask(QString key, QString value);

} // namespace dashblocks
} // namespace vexo
