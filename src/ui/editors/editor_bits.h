// Small pieces the shared editors and the to-do rows have in common.
#pragma once

#include "core/records/swatch.h"
#include "core/records/todos.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// Awaits an editor's write with its `busy` flag set, so that a second click does nothing
// meanwhile. A failed write clears the flag and is rethrown; a finished one clears it and gives
// true, or gives false when `owner` (the flag's owner) was closed and deleted while it ran.
// g++ 12 destroys some temporaries of a co_await operand twice (the QPointer made here among
// them), so store the task in a local before awaiting it.
QCoro::Task<bool> awaitWhileBusy(QPointer<QObject> owner, bool &busy, QCoro::Task<> write);
// The same for a record save: gives the saved row's id, or nothing when `owner` was deleted.
QCoro::Task<std::optional<qint64>> awaitWhileBusy(QPointer<QObject> owner, bool &busy, QCoro::Task<qint64> save);

inline QColor priorityColor(TodoPriority p) { return swatchColor(todoPriorityColor(p)); }

// A compact choice chip with an optional glyph: filled with its colour at 60 % when selected.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceChip(const QString &label, const QString &glyph, const QColor &color, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setColors(const QColor &color, const QColor &selectedFill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_glyph;
    QColor m_color;
    QColor m_fill;
    bool m_selected = false;
};

} // namespace vexo
