/*
 * Builds the full-window frame around an editor widget and carries its save through to a message.
 * The editor is known here as a plain body widget plus two callbacks: a save action that reports
 * trouble by throwing, and a check for unsaved edits. The Save button and the question asked on
 * closing both end in saveNow(), which turns the action's exceptions into text and a bool. They
 * share m_saving, so a second save asked for while one is running returns false without starting a
 * write.
 */
#include "ui/office/editor_shell.h"

#include "services/error_log.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/theme.h"
#include "ui/office/office_glyphs.h"
#include "ui/widgets/show_snack.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

ShellStyle docxShellStyle()
{
    return {QColor::fromRgba(officecolor::docx), officeglyph::article,
            QStringLiteral("View or edit \u2014 # headings, - bullets, paste/attach images (Ctrl+V)")};
}
ShellStyle sheetShellStyle()
{
    return {QColor::fromRgba(officecolor::sheet), officeglyph::grid,
            QStringLiteral("Tap a cell to edit \u00B7 =SUM(A1:A5), =AVG, =MIN, =MAX, =COUNT and +\u2212\u00D7\u00F7 "
                           "with cell refs")};
}
ShellStyle slidesShellStyle()
{
    return {QColor::fromRgba(officecolor::slides), officeglyph::slides,
            QStringLiteral("Slide text editor \u2014 layout and images stay as they are")};
}
ShellStyle textShellStyle() { return {Vexo::lilac, officeglyph::outline, {}}; }

// The colour is read inside the callback given to onTheme, not captured beforehand, so a later run
// picks up the palette of that moment. The object name in the selector limits the rule to the
// card's own frame; a bare property list would also reach the widgets inside it.
void useShellBackground(VexoModal *modal)
{
    modal->setFillWindow(true);
    onTheme(modal, [modal] {
        modal->card()->setStyleSheet(
            QStringLiteral("QFrame#vexoModalCard { background: %1; border: none; border-radius: 0; }")
                .arg(cssColor(Vexo::bg)));
    });
}

// The returned box has no parent until the caller puts it into a layout. With an empty subtitle no
// second label is made and *subtitleOut is left untouched, so a caller that passes it must set it
// to null beforehand.
QWidget *shellHeading(char32_t icon, const QColor &accent, const QString &title, const QString &subtitle,
                      QLabel **titleOut, QLabel **subtitleOut)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(officeGlyphLabel(icon, 22, accent), 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto *t = new ElideLabel(title);
    // An explicit minimum replaces the label's own size hint in the layout, so a long file name
    // cannot force the header wide.
    t->setMinimumWidth(40);
    t->setObjectName(QStringLiteral("shellTitle"));
    t->setFont(vFont(15, QFont::Bold));
    // A file name is shown as it is: one that contains "<b>" must not be read as markup.
    t->setTextFormat(Qt::PlainText);
    col->addWidget(t);
    if (titleOut)
        *titleOut = t;
    if (!subtitle.isEmpty()) {
        auto *s = new ElideLabel(subtitle);
        s->setMinimumWidth(40);
        s->setObjectName(QStringLiteral("shellSubtitle"));
        s->setFont(vFont(11.5));
        s->setTextFormat(Qt::PlainText);
        onTheme(s, [s] { s->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint))); });
        col->addWidget(s);
        if (subtitleOut)
            *subtitleOut = s;
    }
    row->addLayout(col, 1);
    return box;
}

// The body is added to the card's layout, which makes it a child of the card, so it is destroyed
// along with the shell.
EditorShell::EditorShell(QWidget *parent, const ShellStyle &style, const QString &title, QWidget *body, SaveAction save,
                         Unsaved unsaved)
    : VexoModal(parent), m_action(std::move(save)), m_unsaved(std::move(unsaved)), m_name(title), m_body(body)
{
    setObjectName(QStringLiteral("editorShell"));
    useShellBackground(this);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(shellHeading(style.icon, style.accent, title, style.subtitle, &m_title, nullptr), 1);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("shellSave"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a field of the editor
    // could press Save.
    m_save->setAutoDefault(false);
    m_save->setCursor(Qt::PointingHandCursor);
    onTheme(m_save, [this] { m_save->setIcon(officeGlyphIcon(officeglyph::save, Vexo::text, 16)); });
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    m_close = officeGlyphButton(officeglyph::close, 20, Vexo::muted, QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("shellClose"));
    onTheme(m_close, [this] { m_close->setIcon(officeGlyphIcon(officeglyph::close, Vexo::muted, 20)); });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    col->addWidget(head);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    onTheme(line, [line] { line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(Vexo::line))); });
    col->addWidget(line);
    col->addWidget(body, 1);

    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(this->save()); });
    // QDialog answers Escape with reject() too, so the cross and the key take the same way out.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
}

// The bool is dropped because the outcome has already reached the user as a message.
QCoro::Task<> EditorShell::save() { co_await saveNow(); }

QCoro::Task<bool> EditorShell::saveNow()
{
    if (m_saving)
        co_return false; // one write at a time; the button is back once it finished
    m_saving = true;
    m_save->setEnabled(false);
    // The shell can be destroyed while the action is suspended, and this coroutine uses its
    // members afterwards.
    QPointer<EditorShell> self(this);
    QString message = QStringLiteral("Saved.");
    bool ok = true;
    bool cancelled = false;
    // The two special exceptions derive from std::exception, so their handlers must stand before
    // the general one or it would take them first.
    try {
        co_await m_action();
    } catch (const SaveCancelled &) {
        cancelled = true;
    } catch (const SavedExcept &e) {
        // The file was written, but false tells a closing shell that some edits are still missing
        // from it.
        ok = false;
        message = e.message;
    } catch (const std::exception &e) {
        ok = false;
        message = QStringLiteral("Save failed: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return false;
    // Reset before the cancel check, so a save that was called off leaves the button usable. That
    // path also keeps the previous m_message.
    m_saving = false;
    m_save->setEnabled(true);
    if (cancelled)
        co_return false;
    m_message = message;
    // m_message is set even when the shell is hidden; just the pop-up depends on being visible.
    if (isVisible())
        showSnack(this, message, 4000);
    co_return ok;
}

// Without a callback the document counts as having nothing to save.
bool EditorShell::hasUnsavedChanges() const { return m_unsaved && m_unsaved(); }

QString EditorShell::unsavedText() const
{
    return QStringLiteral("\u201c%1\u201d has changes that are not saved.").arg(m_name);
}

QString EditorShell::unsavedName() const { return QStringLiteral("\u201c%1\u201d").arg(m_name); }

// A save that failed or was called off keeps the document open with its edits and its message.
QCoro::Task<bool> EditorShell::saveChanges() { return saveNow(); }

QCoro::Task<> showEditorShell(QWidget *context, QWidget *body, ShellStyle style, QString title,
                              EditorShell::SaveAction save, EditorShell::Unsaved unsaved)
{
    auto *shell = new EditorShell(context, style, title, body, std::move(save), std::move(unsaved));
    co_await runModal(shell);
}

} // namespace vexo
