// How a subscription's payment days follow one another, shared by the Subscriptions section
// (Subscription::nextPaymentOn) and the renewals of the calendar's Everything overlay, so both
// show the same days.
#pragma once

#include "core/records/finance.h"

#include <QDate>
#include <QList>

namespace vexo {

// Months from one payment to the next (Subscription::cycleMonthsOf).
int cycleMonths(const Subscription &s);

// The payment days from startDate on that fall in [first, last], each one cycle on from the one
// before (a day clamped once stays clamped); none after endDate when it will not renew. Whatever
// the status.
QList<QDate> paymentsBetween(const Subscription &s, const QDate &first, const QDate &last);

} // namespace vexo
