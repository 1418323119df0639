/*
 * Builds the common dialog frame: a title, a scrolling body, an error line and a row of buttons,
 * stacked in the modal's card. A dialog fills the body through content(), adds its buttons, then
 * calls fitContent() once so that the scroll area gets its height. Number fields are read through
 * readNumber(), which reports bad text in the error line.
 */
#include "ui/finances/fin_dialog.h"

#include "core/records/finance_rules.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

FinDialog::FinDialog(QWidget *parent, const QString &title, int width) : VexoModal(parent)
{
    setCardWidth(width);
    setFillWindow(parent && vMobile(parent));
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_title = vLabel(title, TextRole::titleLarge);
    m_title->setFont(vFont(16, QFont::Bold, true));
    m_title->setContentsMargins(22, 20, 22, 6);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);

    m_scroll = new QScrollArea(card());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The body is resized to the viewport's width, so content has to wrap or shrink; there is no
    // sideways scrolling.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget(m_scroll);
    m_body->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setWidget(m_body);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The only stretching item, so spare height goes to the content while title, error and buttons
    // keep theirs.
    outer->addWidget(m_scroll, 1);
    m_col = new QVBoxLayout(m_body);
    m_col->setContentsMargins(22, 6, 22, 8);
    m_col->setSpacing(10);

    m_error = vLabel(QString());
    m_error->setWordWrap(true);
    m_error->setContentsMargins(22, 6, 22, 0);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::err.name()));
    // While hidden it takes no room in the layout.
    m_error->hide();
    outer->addWidget(m_error);

    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(22, 8, 22, 16);
    m_actions->setSpacing(8);
    outer->addLayout(m_actions);
}

QPushButton *FinDialog::addAction(const QString &text, ButtonKind kind)
{
    auto *b = new QPushButton(text);
    setButtonKind(b, kind);
    // Turned off explicitly, because a push button in a QDialog is auto-default and Enter in a
    // field could press it.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    m_actions->addWidget(b);
    return b;
}

void FinDialog::addActionStretch() { m_actions->addStretch(1); }

void FinDialog::showError(const QString &text)
{
    m_error->setText(text);
    // An empty text clears the message and hides the line.
    m_error->setVisible(!text.isEmpty());
}

// The closing stretch keeps the content at the top when the area is taller than needed; content
// added later would land below it. Only a minimum is set: a body of 300 gives 300, one of 900
// gives 560 by default and scrolls.
void FinDialog::fitContent(int maxHeight)
{
    m_col->addStretch(1);
    m_scroll->setMinimumHeight(std::min(m_body->sizeHint().height(), maxHeight));
}

QLineEdit *FinDialog::labelledField(QBoxLayout *into, const QString &label, const QString &text, const QString &hint,
                                    bool number)
{
    auto *l = vLabel(label, TextRole::muted);
    l->setFont(vFont(12));
    auto *f = new QLineEdit(text);
    f->setPlaceholderText(hint);
    f->setAccessibleName(label);
    // Only a hint for on-screen keyboards; other text can still be typed, so the value has to be
    // parsed.
    if (number)
        f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    box->addWidget(l);
    box->addWidget(f);
    into->addLayout(box);
    return f;
}

std::optional<double> FinDialog::readNumber(QLineEdit *field, double blank)
{
    const QString typed = field->text().trimmed();
    // Blank is settled before parsing, so an empty field is never reported as an error.
    if (typed.isEmpty())
        return blank;
    const std::optional<double> v = parseFinAmount(typed);
    if (!v)
        showError(QStringLiteral("Not a number: ") + typed);
    return v;
}

} // namespace vexo
