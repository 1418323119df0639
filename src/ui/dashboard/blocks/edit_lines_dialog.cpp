/*
 * Builds the modal behind editLines(): a column of hint labels, one plain-text field and the
 * Cancel and Save actions of EditorFrame. Save passes the trimmed text through commit() to the
 * caller's write function, so this code never knows what the lines mean or where they go.
 * editLines() stays suspended until runModal() finishes.
 */
#include "ui/dashboard/blocks/edit_lines_dialog.h"

#include "services/error_log.h"
#include "ui/editors/editor_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/tinted_label.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo::dashblocks {

using namespace kit;

namespace {

class LinesDialog : public EditorFrame {
public:
    LinesDialog(QWidget *parent, const QString &title, const QStringList &hints, const QString &prefill,
                int visibleLines, QString failure, std::function<QCoro::Task<>(QString)> write)
        : EditorFrame(parent, title, 560), m_failure(std::move(failure)), m_write(std::move(write))
    {
        setObjectName(QStringLiteral("editLinesDialog"));
        for (const QString &h : hints) {
            // Several hints read as a list at size 11.5; a lone hint is a footnote at size 10.
            auto *l = text(h, hints.size() > 1 ? 11.5 : 10, VColor::faint);
            l->setWordWrap(true);
            content()->addWidget(l);
        }
        m_field = new QPlainTextEdit(prefill);
        m_field->setObjectName(QStringLiteral("editLinesField"));
        m_field->setAccessibleName(title);
        m_field->setFont(vFont(12.5));
        // The height follows the field's own font, so the font has to be set first. With a line
        // spacing of 18 and four visible lines it is 18 * 4 + 16 = 88 pixels.
        m_field->setFixedHeight(QFontMetrics(m_field->font()).lineSpacing() * visibleLines + 16);
        content()->addWidget(m_field);
        addCancelAction();
        connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
        fitContent();
        m_field->setFocus();
    }

private:
    QCoro::Task<> save()
    {
        // Both the function and the text are copied into the job: m_write stays usable for another
        // Save after a failure, and typing after the click does not change what is written.
        auto job =
            commit([write = m_write, typed = m_field->toPlainText().trimmed()] { return write(typed); }, m_failure);
        co_await std::move(job);
    }

    QString m_failure;
    std::function<QCoro::Task<>(QString)> m_write;
    QPlainTextEdit *m_field;
};

} // namespace

QCoro::Task<> editLines(QWidget *anchor, QString title, QStringList hints, QString prefill, int visibleLines,
                        QString failure, std::function<QCoro::Task<>(QString)> write)
{
    auto running =
        runModal(new LinesDialog(anchor, title, hints, prefill, visibleLines, std::move(failure), std::move(write)));
    co_await std::move(running);
}

} // namespace vexo::dashblocks
