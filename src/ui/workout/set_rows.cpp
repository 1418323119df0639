/*
 * Builds the line of one set in an editable list, from its number to its copy and remove buttons.
 * The line keeps no rows itself: typing and clicks go to the callbacks handed in, and the caller
 * changes its list and builds new lines from it.
 */
#include "ui/workout/set_rows.h"

#include "ui/kit/theme.h"
#include "ui/widgets/icon_button.h"
#include "ui/workout/num_field.h"
#include "ui/workout/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace vexo::workout_kit {

QWidget *setRowLine(int index, bool removable, const SetRowLook &look, const QString &count, const QString &kg,
                    QObject *owner, std::function<void(const QString &)> onCount,
                    std::function<void(const QString &)> onKg, std::function<void()> onCopy,
                    std::function<void()> onRemove)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The index counts from 0 and the shown number from 1, so index 0 reads "1".
    auto *num = text(QString::number(index + 1), 13, VColor::faint, QFont::Bold);
    num->setFixedWidth(18);
    row->addWidget(num);
    auto *countField = numField(look.countHint, look.countWidth, count);
    countField->setObjectName(QStringLiteral("count"));
    // textEdited fires for the user's typing but not for setText, so filling a field from code
    // never counts as an edit. With `owner` as context the connection ends when it is destroyed,
    // which matters as the callbacks may refer to the owner's rows.
    QObject::connect(countField, &QLineEdit::textEdited, owner, std::move(onCount));
    row->addWidget(countField);
    auto *kgField = numField(look.unit, 92, kg);
    kgField->setObjectName(QStringLiteral("kg"));
    QObject::connect(kgField, &QLineEdit::textEdited, owner, std::move(onKg));
    row->addWidget(kgField);
    row->addStretch(1);
    QToolButton *copy = vIconButton(QStringLiteral("content_copy"), 18, look.copyTip, VColor::faint);
    copy->setObjectName(QStringLiteral("copySet"));
    QObject::connect(copy, &QToolButton::clicked, owner, std::move(onCopy));
    row->addWidget(copy);
    QToolButton *remove = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Remove set"), VColor::faint);
    remove->setObjectName(QStringLiteral("removeSet"));
    // With one line left the button is off, so clicking can't empty the list.
    remove->setEnabled(removable);
    QObject::connect(remove, &QToolButton::clicked, owner, std::move(onRemove));
    row->addWidget(remove);
    return line;
}

} // namespace vexo::workout_kit
