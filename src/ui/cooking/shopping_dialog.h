// The shopping list over the whole window: the open count, "Clear done" and "Clear all", a
// field that adds an item typed by hand, and a painted row per item to tick or remove (one view,
// however long the list). Every change goes to the list the cooking section holds at that moment
// and is stored at once.
#pragma once

#include "ui/kit/vexo_modal.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace vexo {

class CookingScreen;

class ShoppingListDialog : public VexoModal {
    Q_OBJECT
public:
    explicit ShoppingListDialog(CookingScreen *screen);

    QLabel *heading() const { return m_heading; }
    QLineEdit *input() const { return m_input; }
    QListView *list() const { return m_list; }
    QStringList rowTexts() const;
    // Where row `index`'s tick box and its remove cross sit, in the list's viewport.
    QRect tickRect(int index) const;
    QRect removeRect(int index) const;

    void submit(); // the input's Enter
    void setTicked(int index, bool on);
    void removeItem(int index);
    void clearDone();
    void clearAll();

private:
    void redraw();

    QPointer<CookingScreen> m_screen;
    QLabel *m_heading = nullptr;
    QLineEdit *m_input = nullptr;
    QPushButton *m_clearDone = nullptr;
    QPushButton *m_clearAll = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace vexo
