/*
 * Shows a dialog with one text field and saves what is typed as a new note. Enter in the field and
 * the Capture button both run save(), which trims the text and leaves the write to the frame's
 * commit(). The field follows its text: when the document changes size, fitField() sets a new
 * height and has the frame fit itself again.
 */
#include "ui/editors/quick_capture.h"

#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vexo {

QuickCaptureDialog::QuickCaptureDialog(QWidget *parent) : EditorFrame(parent, QStringLiteral("Quick capture"), 560)
{
    setObjectName(QStringLiteral("quickCapture"));
    setCardRadius(14);
    setTopPlacement(120);

    titleLabel()->setFont(vFont(15, QFont::Bold));
    titleRow()->setSpacing(8);
    titleRow()->insertWidget(0, new VIcon(QStringLiteral("bolt"), 20, VColor::purpleHi));
    auto *hint = new QLabel(QStringLiteral("Enter to save"));
    hint->setFont(vFont(11.5));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withAlphaF(Vexo::text, 0.5))));
    titleRow()->addWidget(hint);

    m_field = new QTextEdit;
    m_field->setObjectName(QStringLiteral("captureField"));
    m_field->setAccessibleName(QStringLiteral("Quick capture"));
    // Formatted text that is pasted arrives as plain text, which is also what save() reads.
    m_field->setAcceptRichText(false);
    m_field->setPlaceholderText(QStringLiteral("What's on your mind?"));
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setTabChangesFocus(true);
    m_field->document()->setDocumentMargin(2);
    // The text edit would turn Enter into a line break, so its key presses have to be seen before
    // it gets them.
    m_field->installEventFilter(this);
    content()->addWidget(m_field);
    // The signal comes from the document's layout, so pasted text and changed wrapping resize the
    // field as typing does.
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitField(); });

    auto *explain =
        new QLabel(QStringLiteral("Saved as a note. Ask the assistant to turn it into tasks whenever you like."));
    explain->setWordWrap(true);
    explain->setFont(vFont(11.5));
    setTextRole(explain, TextRole::muted);
    actionRow()->addWidget(explain, 1);
    addCancelAction();
    // The line takes the room beside the buttons, not half of it with the frame's stretch.
    actionRow()->setStretch(actionRow()->indexOf(explain) + 1, 0);
    QPushButton *capture = addPrimaryAction(QStringLiteral("Capture"));
    capture->setObjectName(QStringLiteral("capture"));
    connect(capture, &QPushButton::clicked, this, [this] { runLogged(save()); });

    // The field gets its height first, so that the frame is fitted around the final size.
    fitField();
    fitContent();
    m_field->setFocus();
}

void QuickCaptureDialog::fitField()
{
    // One to three lines, then it scrolls.
    const QFontMetrics fm(m_field->font());
    const int line = fm.lineSpacing();
    // With a line of 16 px, a document 40 px high gives 2.5, rounded up to 3; anything taller is
    // held at 3. The field is then 3 * 16 + 2 * 2 + 16 = 68 px high. The inner max() avoids a
    // division by zero.
    const int lines = std::clamp(int(std::ceil(m_field->document()->size().height() / std::max(1, line))), 1, 3);
    // Style sheet padding (6 px) and a border of up to 2 px on each side.
    const int height = lines * line + 2 * int(m_field->document()->documentMargin()) + 2 * (6 + 2);
    m_field->setFixedHeight(height);
    refitContent();
}

bool QuickCaptureDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Covers Enter on the main keys and on the keypad. Modifiers are not looked at, so
        // Shift+Enter saves too. Returning true keeps the key from the text edit.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            runLogged(save());
            return true;
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

QCoro::Task<> QuickCaptureDialog::save()
{
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty())
        co_return;
    // Only the text is set; the other fields keep the defaults of a fresh Note. The lambda below
    // holds its own copy.
    Note n;
    n.text = text;
    auto job = commit([n] { return dropResult(ops::saveNote(AppDb::instance(), n)); },
                      QStringLiteral("Could not save the note"));
    co_await std::move(job);
}

QCoro::Task<> showQuickCapture(QWidget *parent)
{
    auto *dlg = new QuickCaptureDialog(parent);
    co_await runModal(dlg);
}

} // namespace vexo
