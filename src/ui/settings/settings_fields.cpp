/*
 * Builds the text inputs the Settings cards share and sets how they react to width and stored
 * values. LabelledField stacks a label on an input, and FieldRow puts buttons beside or below one.
 * keyField starts from settingsField and reports on a key through its placeholder alone, which
 * setKeyStored switches.
 */
#include "ui/settings/settings_fields.h"

#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace vexo {

QLineEdit *settingsField(const QString &hint)
{
    auto *e = new QLineEdit;
    e->setPlaceholderText(hint);
    e->setFont(vFont(13));
    e->setFixedHeight(42);
    e->setMinimumWidth(40);
    return e;
}

LabelledField::LabelledField(const QString &label, QLineEdit *field, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label)), m_field(field)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    m_label->setFont(vFont(11.5));
    setTextRole(m_label, TextRole::muted);
    col->addWidget(m_label);
    col->addWidget(m_field);
}

FieldRow::FieldRow(LabelledField *field, const QList<QWidget *> &buttons, QWidget *parent) : QWidget(parent)
{
    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(8);
    m_box->addWidget(field, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    for (QWidget *b : buttons)
        m_buttons->addWidget(b);
    // Takes up the spare width, so the buttons stay together at the left when they sit on their
    // own line.
    m_buttons->addStretch(1);
    m_box->addLayout(m_buttons);
    // Side by side, this lines the buttons up with the input and not with the label above it.
    m_box->setAlignment(m_buttons, Qt::AlignBottom);
}

void FieldRow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // At 459 the buttons go below the field; from 460 they sit beside it.
    const auto dir = width() < 460 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_box->direction() != dir)
        m_box->setDirection(dir);
}

QLineEdit *keyField()
{
    QLineEdit *e = settingsField(kNoKeyHint);
    e->setEchoMode(QLineEdit::Password);
    // No completion, no input method rewriting quotes or dashes in a pasted key.
    e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return e;
}

void showStored(QLineEdit *field, const QString &value)
{
    if (field->text().trimmed() == value.trimmed() || field->isModified())
        return;
    // setText also clears the modified mark, so a later stored value can still replace this one
    // until the user types.
    field->setText(value);
}

void setKeyStored(QLineEdit *field, bool stored) { field->setPlaceholderText(stored ? kKeySavedHint : kNoKeyHint); }

} // namespace vexo
