/*
 * Builds the form for one template and writes it back. The constructor fills name, kind and body
 * from the row it is given, and an `id` in that row decides between editing and creating. A later
 * pick in the kind box goes into m_chosen, which save() reads instead of the box; name and body
 * are read from their widgets at that moment. The row as it was loaded goes to ops::saveTemplate
 * together with the new values.
 */
#include "ui/settings/template_editor_dialog.h"

#include "core/app_db.h"
#include "services/error_log.h"

#include "core/ops/project_ops.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

const QList<TemplateKindInfo> &templateKinds()
{
    static const QList<TemplateKindInfo> kinds = {
        {"todos", "to-dos (one per line)"}, // lint: not a table (template kind)
        {"note", "a note"},
        {"journal", "today's journal"}, // lint: not a table (template kind)
    };
    return kinds;
}

TemplateEditorDialog::TemplateEditorDialog(QWidget *parent, const QVariantMap &row)
    : EditorFrame(parent,
                  row.value(QStringLiteral("id")).isValid() ? QStringLiteral("Edit template")
                                                            : QStringLiteral("New template"),
                  480)
{
    setObjectName(QStringLiteral("templateEditor"));
    // A key that is absent yields an invalid QVariant, so an empty row leaves m_id and m_loaded
    // unset, and the save is then made without either.
    if (row.value(QStringLiteral("id")).isValid()) {
        m_id = row.value(QStringLiteral("id")).toLongLong();
        m_loaded = row;
    }
    QVBoxLayout *col = content();
    auto *nameLabel = vLabel(QStringLiteral("Name"), TextRole::muted);
    col->addWidget(nameLabel);
    m_name = new QLineEdit(row.value(QStringLiteral("name")).toString());
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setObjectName(QStringLiteral("templateNameField"));
    nameLabel->setBuddy(m_name);
    col->addWidget(m_name);

    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(10);
    QList<Choice> kinds;
    for (const TemplateKindInfo &k : templateKinds())
        kinds.append({QString::fromUtf8(k.label), QString::fromLatin1(k.kind)});
    const QString stored = row.value(QStringLiteral("kind")).toString();
    // A missing kind counts as to-dos; an unknown one is kept as it is until another is chosen.
    m_kind = choiceRow(kindRow, QStringLiteral("Creates"), kinds, stored, LabelAt::beside);
    m_kind->setObjectName(QStringLiteral("templateKindBox"));
    kindRow->addStretch(1);
    col->addLayout(kindRow);
    // Starts from the stored text and not from the box: a kind the list does not offer, say
    // "poem", is saved back unchanged.
    m_chosen = stored.isEmpty() ? QStringLiteral("todos") : stored; // lint: not a table (template kind)
    // activated fires for the user's own choice and not when code sets the index, so filling the
    // box cannot overwrite m_chosen.
    connect(m_kind, &QComboBox::activated, this, [this](int i) {
        const QString k = m_kind->itemData(i).toString();
        m_chosen = k.isEmpty() ? QStringLiteral("todos") : k; // lint: not a table (template kind)
    });

    auto *bodyLabel = vLabel(QStringLiteral("Body"), TextRole::muted);
    col->addWidget(bodyLabel);
    m_body = new QPlainTextEdit(row.value(QStringLiteral("body")).toString());
    m_body->setAccessibleName(QStringLiteral("Body"));
    m_body->setObjectName(QStringLiteral("templateBodyField"));
    // Tab moves on to the next control instead of typing a tab character into the body.
    m_body->setTabChangesFocus(true);
    bodyLabel->setBuddy(m_body);
    col->addWidget(m_body);
    connect(m_body, &QPlainTextEdit::textChanged, this, &TemplateEditorDialog::fitBody);
    // The text was set before the signal was connected, so the first height has to be asked for
    // here.
    fitBody();

    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
    m_name->setFocus();
}

void TemplateEditorDialog::fitBody()
{
    // Four lines at least, ten at most; it grows with what is typed in between.
    const QFontMetrics fm(m_body->font());
    // Two lines count as 4, seven stay 7 and thirty are cut to 10. With a line spacing of 16,
    // seven lines give 16 * 7 + 18 = 130 pixels.
    const int lines = qBound(4, m_body->document()->lineCount(), 10);
    m_body->setFixedHeight(fm.lineSpacing() * lines + 18);
}

QCoro::Task<> TemplateEditorDialog::save()
{
    const QString name = m_name->text().trimmed();
    // A name made only of spaces is empty after trimming and stops here, before anything is
    // written.
    if (name.isEmpty()) {
        markField(m_name);
        co_return;
    }
    auto saving = commit(
        [id = m_id, name, kind = m_chosen, body = m_body->toPlainText(), loaded = m_loaded] {
            return dropResult(ops::saveTemplate(AppDb::instance(), id, name, kind, body, loaded));
        },
        QStringLiteral("Could not save the template"));
    co_await std::move(saving);
}

} // namespace vexo
