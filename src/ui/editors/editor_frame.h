// The frame every record editor and small input dialog shares: a title, a scrolling column of
// fields, a line for failures in the interface's words, and the action row (Delete on the left,
// Cancel and the primary button on the right). The frame also holds the one rule of saving: a
// dialog awaits its write, closes only when the write succeeded, and on failure shows why and
// keeps every field as typed.
#pragma once

#include "core/amount.h"
#include "ui/kit/vexo_modal.h"

#include <QIcon>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

struct RemovedRows;
enum class ButtonKind;
enum class VColor;

class EditorFrame : public VexoModal {
    Q_OBJECT
public:
    EditorFrame(QWidget *parent, const QString &title, int width);

    QVBoxLayout *content() const { return m_col; }
    QLabel *titleLabel() const { return m_title; }
    void setTitle(const QString &title);
    // The row the title stands in, for small buttons after it (a pin, a close button).
    QHBoxLayout *titleRow() const { return m_titleRow; }
    // The action row itself, for tools that sit beside the actions.
    QHBoxLayout *actionRow() const { return m_actions; }

    // The action row. Delete goes on the left; Cancel (which closes without saving) and the
    // primary button on the right. addAction adds any other button, left to right, and
    // addActionStretch pushes the ones after it to the right.
    QPushButton *addDeleteAction(const QString &text = QStringLiteral("Delete"));
    QPushButton *addCancelAction(const QString &text = QStringLiteral("Cancel"));
    QPushButton *addPrimaryAction(const QString &text);
    QPushButton *addAction(const QString &text, ButtonKind kind);
    void addActionStretch();
    QPushButton *primaryButton() const { return m_primary; }

    // An empty text hides the line.
    void showError(const QString &text);
    QString errorText() const;
    // Frames `field` in the error colour and focuses it, until its text changes; `message`, when
    // given, goes to the error line.
    void markField(QWidget *field, const QString &message = {});
    // Sizes the scroll area to the content, up to `maxHeight`; call once the content is built.
    void fitContent(int maxHeight = 560);
    // The same again, for content that grows or shrinks while the dialog is open.
    void refitContent();

    // Any field under its small label, in one box for a row or column; the label also names the
    // field for screen readers.
    static QWidget *labelled(const QString &label, QWidget *field);
    // The typed rows an editor's constructor lists, each a field under its label stacked into
    // `into`. A number row keeps what was typed as typed until readNumber reads it, as the kind of
    // amount the row was made for.
    static QLineEdit *textRow(QBoxLayout *into, const QString &label, const QString &text, const QString &hint = {});
    static QLineEdit *numberRow(QBoxLayout *into, const QString &label, const QString &text, const QString &hint = {},
                                AmountKind kind = AmountKind::money);
    // One entry of a choice row: the words shown, the value it stands for and a glyph, if any.
    struct Choice {
        QString text;
        QVariant value;
        QIcon icon = {};
    };
    // Where a choice row's label stands: above the drop-down in a box of their own, or beside it,
    // both straight into `into` (a row the caller builds, with its own glyph or fields after).
    enum class LabelAt { above, beside };
    // A drop-down of `choices` with the one holding `current` selected (the first when none does).
    // An empty label puts the drop-down alone in the row (its neighbours say what it is).
    static QComboBox *choiceRow(QLayout *into, const QString &label, const QList<Choice> &choices,
                                const QVariant &current = {}, LabelAt at = LabelAt::above);
    // Selects the entry holding `value`; a value not offered is added as `text`, so that a save
    // keeps a value written elsewhere unless another is picked.
    static void keepChoice(QComboBox *box, const QVariant &value, const QString &text);
    // A switch: a check box with its words beside it, the whole row a target (a press anywhere on
    // it flips the box). The row, a QFrame, is the box's parent widget.
    static QCheckBox *switchRow(QBoxLayout *into, const QString &text, bool on);
    // A date row: a glyph, the moment in words, the button that changes it and, given its words,
    // one that clears it. The editor picks the date and words it; the row is one widget, so that
    // it can be hidden.
    struct DateLine {
        QWidget *row;
        QLabel *text;
        QPushButton *change;
        QPushButton *clear;
    };
    static DateLine dateRow(QBoxLayout *into, const QString &glyph, VColor tone, const QString &changeText,
                            const QString &clearText = {});

    // A typed number (readAmount, as the field's number row says; money for any other field):
    // blank gives `blank`; text that is not a number marks the field, shows notANumber and gives
    // none, so the caller stores nothing and the dialog stays open.
    std::optional<double> readNumber(QLineEdit *field, double blank = 0);

    bool isBusy() const { return m_busy; }

    // The rule of saving. Runs `write` (not started while a write is running) with the frame busy:
    // the actions are off and a second click does nothing. When it succeeds `saved` runs, the
    // dialog closes with `result` and this gives true. When it fails the dialog stays open with
    // every field as it was, the error line says "<failure>: <the store's message>" (an empty
    // failure: the message as the write worded it) and this gives false; false too when the
    // dialog went away meanwhile (nothing is touched then).
    QCoro::Task<bool> commit(std::function<QCoro::Task<>()> write, QString failure, std::function<void()> saved = {},
                             int result = QDialog::Accepted);
    // While a write runs, Escape, Cancel and a click beside the card do not close the dialog: the
    // write decides, closing it when it succeeds and keeping it open with its message when not.
    // Otherwise the modal's rule: with changes the user made it asks "Save changes?" first.
    void reject() override;

    // The changes the user made: a field's value that differs from the one it had when the user
    // first touched the dialog (what it opened with, after any filling it did on its own), or a
    // press on one of the editor's own controls (a chip, a picker, a stepper), whose effect the
    // frame cannot read. Typing and taking it back again is no change.
    bool hasUnsavedChanges() const override;
    QString unsavedText() const override;
    QString unsavedName() const override;
    // "Save" of the question: the primary button's click, awaited; true once the write succeeded.
    // False when the editor declined (a blank title) or the write failed: it stays open then.
    QCoro::Task<bool> saveChanges() override;
    // What the dialog shows now counts as what it opened with.
    void markUnchanged();

    // As `result`: the write succeeded but the dialog has more to do before it closes itself.
    static constexpr int kKeepOpen = -1;
    // The same for a save that gives the row's id, which `saved` receives before the dialog closes.
    QCoro::Task<bool> commitSave(std::function<QCoro::Task<qint64>()> save, QString failure,
                                 std::function<void(qint64)> saved = {});
    // The same for an editor's Delete: once `deleting` succeeded the dialog closes with `result`
    // and the window below it offers the Undo of what was removed, named `name`.
    QCoro::Task<bool> commitDelete(std::function<QCoro::Task<RemovedRows>()> deleting, QString failure, QString name,
                                   int result = QDialog::Accepted);

Q_SIGNALS:
    // Every write commit ran, when it ended (ok: it succeeded).
    void writeEnded(bool ok);

protected:
    // The values of the fields, in order, for hasUnsavedChanges; an editor that holds more than
    // its fields show adds to it.
    virtual QStringList editState() const;
    // Turns the busy state on or off by hand (a dialog that does more than one write in a row).
    void setBusy(bool busy);
    // Fits the content again once its width is known: wrapped lines need more height at a
    // narrower width than the content asked for before it was shown.
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_busy = false;

private:
    // Set once a write closed the dialog: a key already on its way (a second Enter) finds it
    // closed but not yet freed, and must not write again.
    bool m_closedByWrite = false;
    // The user's first key or press in the dialog takes what it shows as what it opened with.
    bool m_touched = false;
    bool m_actedOn = false;
    QStringList m_opened;
    void watchInput(QObject *watched, QEvent *event);
    QVBoxLayout *m_col = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    QLabel *m_error = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_fitHeight = 560;
    int m_width;
    int m_fitWidth = 0; // the width the content was last fitted at
    QPushButton *m_delete = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_primary = nullptr;
    QList<QPointer<QPushButton>> m_buttons;
};

} // namespace vexo
