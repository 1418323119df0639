/*
 * Asks for one line of text and passes it to a write function supplied by the caller. The primary
 * button, and Enter if the setup wants it, run submit(), which hands the write to the frame's
 * commit(). promptText() shows the dialog, waits for it and gives the text back if it was
 * accepted.
 */
#include "ui/editors/text_prompt.h"

#include "services/error_log.h"
#include "ui/widgets/role_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// The base class is initialised first and reads the title and width before the setup is moved into
// m_setup. The body must use m_setup, as the parameter is empty-handed by then.
TextPrompt::TextPrompt(QWidget *parent, TextPromptSetup setup, std::function<QCoro::Task<>(QString)> write)
    : EditorFrame(parent, setup.title, setup.width), m_setup(std::move(setup)), m_write(std::move(write))
{
    setObjectName(m_setup.name);
    if (!m_setup.label.isEmpty()) {
        m_field = textRow(content(), m_setup.label, m_setup.text);
    } else {
        m_field = new QLineEdit(m_setup.text);
        m_field->setAccessibleName(m_setup.title);
        content()->addWidget(m_field);
    }
    m_field->setObjectName(m_setup.name + QStringLiteral("Field"));
    m_field->setPlaceholderText(m_setup.placeholder);
    if (m_setup.enterSubmits)
        connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    if (!m_setup.note.isEmpty()) {
        auto *note = vLabel(m_setup.note, TextRole::muted);
        note->setWordWrap(true);
        content()->addWidget(note);
    }
    addCancelAction();
    connect(addPrimaryAction(m_setup.primary), &QPushButton::clicked, this, [this] { runLogged(submit()); });
    fitContent();
    m_field->setFocus();
}

QCoro::Task<> TextPrompt::submit()
{
    // Function and text are copied now, so later typing does not change what is written. The text
    // is passed as it stands, neither trimmed nor checked for being empty, so the write function
    // has to deal with both.
    auto job = commit([write = m_write, text = m_field->text()] { return write(text); }, m_setup.failure);
    co_await std::move(job);
}

QCoro::Task<std::optional<QString>> promptText(QWidget *parent, TextPromptSetup setup,
                                               std::function<QCoro::Task<>(QString)> write)
{
    auto *dlg = new TextPrompt(parent, std::move(setup), std::move(write));
    // Tracks the field across the wait; if it is gone by then, the answer is none even after an
    // accept.
    QPointer<QLineEdit> field(dlg->field());
    auto running = runModal(dlg);
    const int result = co_await std::move(running);
    if (result != QDialog::Accepted || !field)
        co_return std::nullopt;
    co_return field->text();
}

} // namespace vexo
