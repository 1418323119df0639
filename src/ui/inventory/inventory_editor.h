// The inventory item editor: a modal dialog that adds an item or changes or deletes one.
// Nothing is written before Save (or Delete); an amount that cannot be read, or a failed write,
// keeps the dialog open with what was typed and says why.
#pragma once

#include "core/records/collections.h"
#include "ui/editors/editor_frame.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;

namespace vexo {

class AttachmentsPanel;
class VFilterChip;

class InventoryEditor : public EditorFrame {
    Q_OBJECT
public:
    InventoryEditor(std::optional<InventoryItem> item, QWidget *parent);

    // The picture picker; tests replace it. Returns the chosen file or "".
    static std::function<QString(QWidget *parent)> &photoPicker();

    enum class Field { name, category, price, boughtFor, soldFor, buyUrl };
    QLineEdit *field(Field f) const;
    AttachmentsPanel *attachments() const { return m_files; }
    QString photoPath() const { return m_photo; }
    // The stored item after Save; the deleted item after Delete.
    std::optional<InventoryItem> saved() const { return m_saved; }
    std::optional<InventoryItem> deleted() const { return m_deleted; }

    // The owned choice: what the item is when it is not sold. The chips show "Sold" instead while
    // the sold-for field holds an amount.
    void setOwned(bool owned);
    // A click on "Owned" or "Wishlist": that choice, and no sale.
    void chooseStatus(bool owned);
    QCoro::Task<> save();
    QCoro::Task<> remove();
    void choosePhoto();

private:
    void refreshPhoto();
    bool showsSold() const;

    std::optional<InventoryItem> m_item;
    QString m_photo;
    bool m_owned = false;
    std::optional<InventoryItem> m_saved;
    std::optional<InventoryItem> m_deleted;

    QLineEdit *m_fields[6] = {};
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_preview = nullptr;
    QPushButton *m_photoButton = nullptr;
    VFilterChip *m_ownedChip = nullptr;
    VFilterChip *m_wishChip = nullptr;
    VFilterChip *m_soldChip = nullptr;
    QLabel *m_soldLine = nullptr;
    AttachmentsPanel *m_files = nullptr;
};

// Opens the editor over `parent` and completes when it closes: the deleted item, if it was.
QCoro::Task<std::optional<InventoryItem>> runInventoryEditor(QWidget *parent, std::optional<InventoryItem> item);
// Saves `item` as a new row (Undo of a delete): "" when done, else the error's text.
QCoro::Task<QString> restoreInventoryItem(InventoryItem item);

} // namespace vexo
