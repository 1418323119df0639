// Text fields of the Settings cards with their label above them, and the write-only key field
// that never shows a stored key.
#pragma once

#include <QLineEdit>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;

namespace vexo {

// A one-line field, 42 high at 13 points, with `hint` as its placeholder.
QLineEdit *settingsField(const QString &hint = {});

// `field` under its label at 11.5 points in the muted colour.
class LabelledField : public QWidget {
    Q_OBJECT
public:
    LabelledField(const QString &label, QLineEdit *field, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
    QLineEdit *m_field;
};

// A labelled field with buttons after it; below it when the row is too narrow.
class FieldRow : public QWidget {
    Q_OBJECT
public:
    FieldRow(LabelledField *field, const QList<QWidget *> &buttons, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QBoxLayout *m_box;
    QHBoxLayout *m_buttons;
};

// Shows a stored value in `field` unless the field shows it already (blanks at the ends aside) or
// the user has typed into it since it was last filled or saved (QLineEdit::isModified): a write
// this page did not make never replaces what is being typed. A card clears the mark once what
// was typed is stored.
void showStored(QLineEdit *field, const QString &value);

// Placeholders of a key field: whether a key is stored is all it ever tells.
inline const QString kKeySavedHint = QStringLiteral("Key saved \u2014 type to replace");
inline const QString kNoKeyHint = QStringLiteral("No key saved");
// An obscured field without text substitutions whose placeholder says whether a key is stored.
QLineEdit *keyField();
void setKeyStored(QLineEdit *field, bool stored);

} // namespace vexo
