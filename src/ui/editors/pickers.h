// The date and time pickers of the editors: small modal cards that answer the picked value,
// or none when cancelled.
#pragma once

#include <QDate>
#include <QTime>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate initial, QDate first, QDate last);
QCoro::Task<std::optional<QTime>> pickTime(QWidget *parent, QTime initial);

} // namespace vexo
