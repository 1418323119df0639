// The one reading of every number a user types (money, weights, quantities, servings, minutes)
// and the one message for a number that cannot be read.
//
// Blanks (also those that group thousands), a currency sign at either end, a leading sign and
// "'" between groups are allowed. With both "." and "," the later one is the decimal point and
// the other groups thousands; a mark that repeats groups thousands ("1.234.567"). A lone mark
// depends on what the number is:
// - money has at most two decimals and is shown with thousands marks, so a lone mark followed
//   by exactly three digits groups them ("1,299", "€1,299" and "1.299" are 1299, "12.500" is
//   12500) and one followed by one, two or four and more digits is the decimal point ("12,50");
// - quantities are shown without thousands marks, so a lone mark is the decimal point
//   ("1.125" kg is 1.125).
// Text that stays ambiguous ("0,125" as money: no amount is written that way) or is no number
// at all gives none; the caller shows notANumber and stores nothing.
#pragma once

#include <QString>
#include <optional>

namespace vexo {

enum class AmountKind { money, quantity };

// None for blank text too: each caller says what an empty field means.
std::optional<double> readAmount(const QString &text, AmountKind kind = AmountKind::money);
// A whole number (minutes, pages): thousands grouped as in money; none when it has a fraction.
std::optional<qint64> readWholeNumber(const QString &text);

// "Not a number: <text>", the text trimmed.
QString notANumber(const QString &text);

// A stored amount in a money field: `decimals` places, more when the amount has more, so that
// the unchanged field reads back as the amount; never exactly three, which would read as a
// thousands group ("12.3450", not "12.345").
QString moneyFieldText(double amount, int decimals = 2);

} // namespace vexo
