// Views that still build a widget per stored row show a bounded page of them: at most kRowPage
// rows, and under them a quiet line that counts the rest ("and 1,234 more"), so a view costs the
// same however much the user keeps. Lists whose every row must stay reachable are models and
// views instead.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vexo {

inline constexpr int kRowPage = 50;

// "and 1,234 more".
QString moreRowsText(qint64 hidden);
// The line for `hidden` further rows; null when there are none.
QLabel *moreRowsLine(qint64 hidden, QWidget *parent = nullptr);

} // namespace vexo
