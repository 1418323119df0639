/*
 * Takes the question's text and reports when the user wants to send it or attach files. The owner
 * sets three flags, busy, reading and locked, and refresh() turns them into what is enabled and
 * what the send button shows, while fit() sets the field's height from its lines. The button and
 * the Enter key, caught in eventFilter(), both end in sendRequested(). That signal carries no
 * text: the owner reads text(), and clearing the field and setting busy are left to it too.
 */
#include "ui/assistant/composer.h"

#include "ui/assistant/assistant_text.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <cmath>

namespace vexo {

AssistantComposer::AssistantComposer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("composer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_input = new QPlainTextEdit;
    m_input->setObjectName(QStringLiteral("composerInput"));
    m_input->setPlaceholderText(kComposerHint);
    // Tab moves the focus on instead of putting a tab character in the text.
    m_input->setTabChangesFocus(true);
    m_input->setFont(vFont(14));
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, &AssistantComposer::fit);
    row->addWidget(m_input, 1, Qt::AlignBottom);

    m_attach = new QToolButton;
    m_attach->setObjectName(QStringLiteral("attachButton"));
    m_attach->setIcon(glyphIcon(QStringLiteral("attach_file"), VColor::muted));
    m_attach->setIconSize(QSize(20, 20));
    m_attach->setToolTip(QStringLiteral("Attach documents"));
    m_attach->setAccessibleName(QStringLiteral("Attach documents"));
    m_attach->setFixedSize(46, 48);
    m_attach->setCursor(Qt::PointingHandCursor);
    connect(m_attach, &QToolButton::clicked, this, &AssistantComposer::attachRequested);
    // Aligned to the bottom, the buttons stay level with the field's last line as it grows
    // upwards.
    row->addWidget(m_attach, 0, Qt::AlignBottom);

    m_send = new QPushButton;
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setIcon(glyphIcon(QStringLiteral("send"), QColor(Qt::white)));
    m_send->setIconSize(QSize(20, 20));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setFixedSize(52, 48);
    m_send->setAutoDefault(false);
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QPushButton::clicked, this, &AssistantComposer::sendRequested);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    // The spinner is a child of the button and in no layout, so it is centred by hand: 17 from the
    // left and 15 from the top of the fixed 52 by 48. A new button size has to be carried over
    // here.
    m_spinner = new Spinner(18, m_send);
    m_spinner->setColor(Qt::white);
    m_spinner->move((52 - 18) / 2, (48 - 18) / 2);
    m_spinner->hide();

    onTheme(this, [this] {
        m_input->setStyleSheet(QStringLiteral("QPlainTextEdit#composerInput { background: %1; border: 1px solid %2; "
                                              "border-radius: 12px; padding: 6px 8px; color: %3; }")
                                   .arg(cssColor(Vexo::panel), cssColor(Vexo::line), cssColor(Vexo::text)));
    });
    // Neither a text change nor a setter has run yet, so the first height and the first enabled
    // state come from these two calls.
    fit();
    refresh();
}

QString AssistantComposer::text() const { return m_input->toPlainText(); }

void AssistantComposer::setText(const QString &text)
{
    // Setting the text puts the cursor at the start; it is moved so that typing goes on after the
    // text.
    m_input->setPlainText(text);
    m_input->moveCursor(QTextCursor::End);
}

void AssistantComposer::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AssistantComposer::setReading(bool reading)
{
    m_reading = reading;
    refresh();
}

void AssistantComposer::setLocked(bool locked)
{
    m_locked = locked;
    refresh();
}

// The flags are independent and combined here, so the setters may be called in any order. Reading
// stops just the attach button: a question can still be typed and sent.
void AssistantComposer::refresh()
{
    m_input->setEnabled(!m_busy && !m_locked);
    m_attach->setEnabled(!m_busy && !m_reading);
    m_send->setEnabled(!m_busy && !m_locked);
    // The icon makes way for the spinner, which is drawn over the same spot.
    m_send->setIcon(m_busy ? QIcon() : glyphIcon(QStringLiteral("send"), QColor(Qt::white)));
    m_spinner->setVisible(m_busy);
}

void AssistantComposer::fit()
{
    // One line at first, growing with the text up to eight lines, then scrolling.
    const QFontMetrics fm(m_input->font());
    // Counts laid-out lines, not paragraphs, as one long paragraph may wrap into several. A block
    // without lines yet counts as one.
    int lines = 0;
    for (QTextBlock b = m_input->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, 8);
    // Adds the padding of 6 and border of 1 from the style sheet, above and below, and the
    // document's margin; the numbers must change together. With a line spacing of 20 and a margin
    // of 4, three lines give 60 + 12 + 2 + 8 = 82, while one line gives 42 and is raised to 48,
    // the buttons' height.
    const int h = lines * fm.lineSpacing() + 2 * 6 + 2 * 1 + 2 * int(m_input->document()->documentMargin());
    m_input->setFixedHeight(std::max(48, h));
}

bool AssistantComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !key->isAutoRepeat() && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!m_busy && !m_locked)
                emit sendRequested();
            // The press is kept from the field even when busy or locked stopped it from sending,
            // so it leaves no line break.
            return true;
        }
    }
    if (watched == m_input && event->type() == QEvent::Resize)
        fit();
    return QWidget::eventFilter(watched, event);
}

} // namespace vexo
