// A modal dialog drawn over its window: the window's picture dimmed by a barrier, with the
// content on a card. A press on the barrier closes it, Escape too; a dialog holding edits that
// are not saved asks "Save changes?" first.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QFrame;

namespace vexo {

class VexoModal : public QDialog {
    Q_OBJECT
public:
    explicit VexoModal(QWidget *parent, double barrierOpacity = 0.54);

    QFrame *card() const { return m_card; }
    void setCardWidth(int width) { m_cardWidth = width; }
    void setCardMaxHeight(int height) { m_cardMaxHeight = height; }
    void setCardRadius(int radius);
    // Top placement: the card sits `offset` below the window's top edge instead of centred.
    void setTopPlacement(int offset) { m_topOffset = offset; }
    // Where the card sits between the top (-1) and the bottom (1) of the window; centred is 0.
    void setVerticalAlignment(double a);
    // Fills the whole window with square corners (narrow windows).
    void setFillWindow(bool fill);
    bool fillsWindow() const { return m_fill; }
    QRect cardRect() const;
    // A row at the end of `col` with a "Close" text button at its right that accepts the dialog.
    void addCloseRow(QBoxLayout *col);

    // Every close but the dialog's own buttons (Escape, a press beside the card, the window's
    // close, a cross) asks "Save changes?" while the dialog holds edits that are not saved:
    // "Save" stores them and closes once stored, "Don't save" closes, "Cancel" keeps every
    // field. A dialog without such edits closes at once.
    void reject() override;
    // Closes without asking: a Cancel the user pressed, "Don't save".
    void discard();
    // What a close would lose now; none by default. Exit asks about every open dialog too.
    virtual bool hasUnsavedChanges() const { return false; }
    // The line under "Save changes?".
    virtual QString unsavedText() const;
    // What Exit's question calls the dialog among others.
    virtual QString unsavedName() const;
    // Stores the edits; true once stored (the dialog is closed then, if storing did not close
    // it). A failed store keeps the dialog open with its message.
    virtual QCoro::Task<bool> saveChanges();
    ~VexoModal() override;

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCard();
    void restyleCard();
    void settlePlace();
    const QImage *coveredPicture() const;

    QFrame *m_card;
    QPixmap m_backdrop; // only where the covered window's own picture cannot be read
    double m_barrier;
    int m_cardWidth = 440;
    int m_cardMaxHeight = 0; // 0: as high as the window allows
    int m_radius = 16;
    int m_topOffset = -1; // negative: placed by m_align
    double m_align = 0;
    bool m_fill = false;
    bool m_placeChecked = false;
    bool m_asking = false;
    int m_unsavedId = 0; // its entry among what Exit asks about
};

// What `window` shows, as its backing store holds it, for a layer drawn over the window that
// paints from it instead of taking a copy; null where that picture cannot be read (see
// vexo_modal.cpp).
const QImage *windowPicture(QWidget *window);

// Opens the dialog, waits until it is closed (or its parent goes away) and deletes it.
// Returns the dialog's result code (QDialog::Rejected when it went away). Once it returns, the
// dialog's slots that have the dialog itself as their context are cut off, so a slot that writes
// the answer into the caller's frame never runs after that frame has ended.
QCoro::Task<int> runModal(VexoModal *dialog);

// A yes/no question on a small modal card; true only for the confirming button.
QCoro::Task<bool> askConfirm(QWidget *parent, QString title, QString text, QString confirmLabel);
// The same with its own word for the declining button ("Keep") instead of "Cancel".
QCoro::Task<bool> askConfirm(QWidget *parent, QString title, QString text, QString confirmLabel, QString cancelLabel);

// Closing a document or a note with edits that are not saved: "Save changes?" with "Don't save"
// on the left and "Cancel" and "Save" on the right; Escape or the barrier keep editing.
enum class CloseAnswer { save, discard, keepEditing };
QCoro::Task<CloseAnswer> askSaveChanges(QWidget *parent, QString text);

// Completes once `o` is destroyed (at once when it is null). Awaiting the object's own signal
// would never resume: its queued call dies with the object.
QCoro::Task<> untilDestroyed(QObject *o);

} // namespace vexo
