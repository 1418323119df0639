// The row of chips that picks the book: "Personal", one chip per business, "Add business", and
// an edit button while a business is selected.
#pragma once

#include "core/records/finance.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace vexo {

class FinProfileBar : public QWidget {
    Q_OBJECT
public:
    FinProfileBar(const QList<FinProfile> &profiles, std::optional<qint64> selected, QWidget *parent = nullptr);

    std::function<void(std::optional<qint64>)> onSelect;
    // None: a new business.
    std::function<void(std::optional<FinProfile>)> onEdit;
};

} // namespace vexo
