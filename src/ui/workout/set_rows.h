// The list of sets that the set logger and the routine dialog edit: a line a set with its number,
// the count and weight fields as typed, and buttons that copy the set below and remove it.
#pragma once

#include <QList>
#include <QString>
#include <QVBoxLayout>
#include <functional>

class QObject;
class QWidget;

namespace vexo::workout_kit {

// What a dialog's set lines look like: the count field's hint and width, the weight's unit and
// the copy button's tooltip.
struct SetRowLook {
    QString countHint;
    int countWidth = 84;
    QString unit;
    QString copyTip;
};

// One line; `onCount` and `onKg` receive what the user types, `onCopy` and `onRemove` the clicks
// (remove is off when the line is the only one).
QWidget *setRowLine(int index, bool removable, const SetRowLook &look, const QString &count, const QString &kg,
                    QObject *owner, std::function<void(const QString &)> onCount,
                    std::function<void(const QString &)> onKg, std::function<void()> onCopy,
                    std::function<void()> onRemove);

// The lines of `rows` (each with `count`, `kg` and `kgEdited` as typed) into `box`; a copy or a
// removal changes `rows` and calls `again`, which builds the lines anew.
template <typename Row>
void fillSetRows(QVBoxLayout *box, QList<Row> &rows, const SetRowLook &look, QObject *owner,
                 std::function<void()> again)
{
    for (int i = 0; i < rows.size(); ++i)
        box->addWidget(setRowLine(
            i, rows.size() > 1, look, rows.at(i).count, rows.at(i).kg, owner,
            [&rows, i](const QString &t) { rows[i].count = t; },
            [&rows, i](const QString &t) {
                rows[i].kg = t;
                rows[i].kgEdited = true;
            },
            [&rows, i, again] {
                rows.insert(i + 1, rows.at(i));
                again();
            },
            [&rows, i, again] {
                if (rows.size() <= 1)
                    return;
                rows.removeAt(i);
                again();
            }));
    box->addStretch(1);
}

} // namespace vexo::workout_kit
