// The full-window frame every document editor runs in: a header with the document's glyph in its
// accent, its name and a subtitle, "Save" and a close cross; a divider; the editor below. Save
// reports "Saved." or "Save failed: <reason>" and leaves the editor open. Closing it (the cross,
// Escape) with edits that are not saved asks "Save changes?" first; an untouched document closes
// at once.
#pragma once

#include "office/office_error.h"
#include "ui/kit/vexo_modal.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;

namespace vexo {

// Thrown by a save action the user called off: the shell shows no message.
struct SaveCancelled : std::exception {
    const char *what() const noexcept override { return "save cancelled"; }
};

// Thrown by a save action that wrote the file without some of the edits: the shell shows the
// message as it stands, and the save counts as not done.
struct SavedExcept : std::exception {
    explicit SavedExcept(QString message) : message(std::move(message)) {}
    const char *what() const noexcept override { return "saved in part"; }
    QString message;
};

struct ShellStyle {
    QColor accent;
    char32_t icon = 0;
    QString subtitle; // empty: none
};
ShellStyle docxShellStyle();
ShellStyle sheetShellStyle();
ShellStyle slidesShellStyle();
ShellStyle textShellStyle();

class EditorShell : public VexoModal {
    Q_OBJECT
public:
    using SaveAction = std::function<QCoro::Task<>()>;
    // Whether the document holds edits that are not saved; none: it never does.
    using Unsaved = std::function<bool()>;
    EditorShell(QWidget *parent, const ShellStyle &style, const QString &title, QWidget *body, SaveAction save,
                Unsaved unsaved = {});

    QLabel *titleLabel() const { return m_title; }
    QWidget *body() const { return m_body; }
    // The last message the shell showed ("Saved.", "Save failed: …").
    const QString &lastMessage() const { return m_message; }

    // What "Save" runs: the save action, then its message while the shell is shown.
    QCoro::Task<> save();
    // A close asks first when there are edits that are not saved (the modal's rule).
    bool hasUnsavedChanges() const override;
    QString unsavedText() const override;
    QString unsavedName() const override;
    QCoro::Task<bool> saveChanges() override;

private:
    // The save and its message; true when the document was written.
    QCoro::Task<bool> saveNow();

    SaveAction m_action;
    Unsaved m_unsaved;
    QString m_name;
    QPushButton *m_save;
    QToolButton *m_close;
    QLabel *m_title;
    QWidget *m_body;
    QString m_message;
    bool m_saving = false;
};

// The shell over `context`'s window with `body`; completes when it is closed.
QCoro::Task<> showEditorShell(QWidget *context, QWidget *body, ShellStyle style, QString title,
                              EditorShell::SaveAction save, EditorShell::Unsaved unsaved = {});

// The same for an editor view that saves itself (`save()`) and knows its unsaved edits
// (`hasUnsavedChanges()`).
template <typename View>
QCoro::Task<> showViewInShell(QWidget *context, View *view, ShellStyle style, QString title)
{
    QPointer<View> guard(view);
    return showEditorShell(
        context, view, std::move(style), std::move(title),
        [guard]() -> QCoro::Task<> {
            if (!guard)
                throw OfficeError(QStringLiteral("the editor is closed"));
            return guard->save();
        },
        [guard] { return guard && guard->hasUnsavedChanges(); });
}

// The header row of a full-window viewer (shared with the PDF viewer, which has no Save): glyph,
// bold title that elides, optional subtitle.
QWidget *shellHeading(char32_t icon, const QColor &accent, const QString &title, const QString &subtitle,
                      QLabel **titleOut = nullptr, QLabel **subtitleOut = nullptr);
// Makes a fill-window modal draw in the palette's background with no border.
void useShellBackground(VexoModal *modal);

} // namespace vexo
