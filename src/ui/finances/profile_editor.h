// The business editor: name and colour of a business profile; creates, renames, recolours and
// deletes (its entries move to Personal).
#pragma once

#include "core/records/finance.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class FinProfileEditor : public EditorFrame {
    Q_OBJECT
public:
    // `selected` is the section's selected book, so that deleting it returns to Personal.
    FinProfileEditor(QWidget *parent, std::optional<FinProfile> profile, std::optional<qint64> selected);

    quint32 color() const { return m_color; }
    void chooseColor(quint32 argb);

    QCoro::Task<> save();
    QCoro::Task<> remove();
    // Replaceable for tests: the "Delete business?" question.
    std::function<QCoro::Task<bool>(QWidget *)> confirmDelete;

private:
    std::optional<FinProfile> m_profile;
    std::optional<qint64> m_selected;
    quint32 m_color;
    QLineEdit *m_name = nullptr;
    QList<QPushButton *> m_swatches;
};

QCoro::Task<> editFinProfile(QWidget *parent, std::optional<FinProfile> profile, std::optional<qint64> selected);

} // namespace vexo
