#include "ui/editors/text_prompt.h"

#include "services/error_log.h"
#include "ui/widgets/vexo_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

TextPrompt::TextPrompt(QWidget *parent, TextPromptSpec spec, std::function<QCoro::Task<>(QString)> write)
    : EditorFrame(parent, spec.title, spec.width), m_spec(std::move(spec)), m_write(std::move(write))
{
    setObjectName(m_spec.name);
    if (!m_spec.label.isEmpty()) {
        m_field = labelledField(content(), m_spec.label, m_spec.text);
    } else {
        m_field = new QLineEdit(m_spec.text);
        m_field->setAccessibleName(m_spec.title);
        content()->addWidget(m_field);
    }
    m_field->setObjectName(m_spec.name + QStringLiteral("Field"));
    m_field->setPlaceholderText(m_spec.placeholder);
    if (m_spec.enterSubmits)
        connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    if (!m_spec.note.isEmpty()) {
        auto *note = vLabel(m_spec.note, TextRole::muted);
        note->setWordWrap(true);
        content()->addWidget(note);
    }
    addCancelAction();
    connect(addPrimaryAction(m_spec.primary), &QPushButton::clicked, this, [this] { runLogged(submit()); });
    fitContent();
    m_field->setFocus();
}

QCoro::Task<> TextPrompt::submit()
{
    auto job = commit([write = m_write, text = m_field->text()] { return write(text); }, m_spec.failure);
    co_await std::move(job);
}

QCoro::Task<std::optional<QString>> promptText(QWidget *parent, TextPromptSpec spec,
                                               std::function<QCoro::Task<>(QString)> write)
{
    auto *dlg = new TextPrompt(parent, std::move(spec), std::move(write));
    QPointer<QLineEdit> field(dlg->field());
    auto running = runModal(dlg);
    const int result = co_await std::move(running);
    if (result != QDialog::Accepted || !field)
        co_return std::nullopt;
    co_return field->text();
}

} // namespace vexo
