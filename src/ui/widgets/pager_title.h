// The title of a pager ("December 2026" beside or between its arrows) keeps the width of the
// widest title it can show, so the arrows do not move when the page changes: two clicks on "›"
// without moving the pointer step two pages.
#pragma once

#include <QString>
#include <functional>

class QDate;
class QLabel;

namespace vexo {

// Gives `title` (in the font it has now) the width of the widest text `titleOf` makes of any
// month of any year.
void holdMonthTitleWidth(QLabel *title, const std::function<QString(const QDate &)> &titleOf);

} // namespace vexo
