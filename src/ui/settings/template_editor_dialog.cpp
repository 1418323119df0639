#include "ui/settings/template_editor_dialog.h"

#include "ui/widgets/vexo_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

const QList<TemplateKindInfo> &templateKinds()
{
    static const QList<TemplateKindInfo> kinds = {
        {"todos", "to-dos (one per line)"},
        {"note", "a note"},
        {"journal", "today's journal"},
    };
    return kinds;
}

TemplateEditorDialog::TemplateEditorDialog(QWidget *parent, const QVariantMap &row,
                                           const std::optional<TemplateDraft> &draft)
    : VexoModal(parent)
{
    setObjectName(QStringLiteral("templateEditor"));
    setCardWidth(480);
    const bool isNew = !row.value(QStringLiteral("id")).isValid();
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(
        vLabel(isNew ? QStringLiteral("New template") : QStringLiteral("Edit template"), TextRole::titleLarge));
    auto *nameLabel = vLabel(QStringLiteral("Name"), TextRole::muted);
    col->addWidget(nameLabel);
    m_name = new QLineEdit(draft ? draft->name : row.value(QStringLiteral("name")).toString());
    m_name->setObjectName(QStringLiteral("templateNameField"));
    nameLabel->setBuddy(m_name);
    col->addWidget(m_name);

    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(10);
    kindRow->addWidget(vLabel(QStringLiteral("Creates"), TextRole::muted));
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("templateKindBox"));
    for (const TemplateKindInfo &k : templateKinds())
        m_kind->addItem(QString::fromUtf8(k.label), QString::fromLatin1(k.kind));
    kindRow->addWidget(m_kind);
    kindRow->addStretch(1);
    col->addLayout(kindRow);
    const QString stored = draft ? draft->kind : row.value(QStringLiteral("kind")).toString();
    const int at = m_kind->findData(stored);
    // A missing kind counts as to-dos; an unknown one is kept as it is until another is chosen.
    m_chosen = stored.isEmpty() ? QStringLiteral("todos") : stored;
    m_kind->setCurrentIndex(at >= 0 ? at : 0);
    connect(m_kind, &QComboBox::activated, this, [this](int i) {
        const QString k = m_kind->itemData(i).toString();
        m_chosen = k.isEmpty() ? QStringLiteral("todos") : k;
    });

    auto *bodyLabel = vLabel(QStringLiteral("Body"), TextRole::muted);
    col->addWidget(bodyLabel);
    m_body = new QPlainTextEdit(draft ? draft->body : row.value(QStringLiteral("body")).toString());
    m_body->setObjectName(QStringLiteral("templateBodyField"));
    m_body->setTabChangesFocus(true);
    bodyLabel->setBuddy(m_body);
    col->addWidget(m_body);
    connect(m_body, &QPlainTextEdit::textChanged, this, &TemplateEditorDialog::fitBody);
    fitBody();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_save = new QPushButton(QStringLiteral("Save"));
    for (QPushButton *b : {m_cancel, m_save}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    m_name->setFocus();
}

void TemplateEditorDialog::fitBody()
{
    // Four lines at least, ten at most; it grows with what is typed in between.
    const QFontMetrics fm(m_body->font());
    const int lines = qBound(4, m_body->document()->lineCount(), 10);
    m_body->setFixedHeight(fm.lineSpacing() * lines + 18);
}

QCoro::Task<std::optional<TemplateDraft>> TemplateEditorDialog::ask(QWidget *parent, QVariantMap row,
                                                                    std::optional<TemplateDraft> draft)
{
    auto *dlg = new TemplateEditorDialog(parent, row, draft);
    QPointer<TemplateEditorDialog> guard(dlg);
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return TemplateDraft{guard->nameField()->text(), guard->chosenKind(), guard->bodyField()->toPlainText()};
}

} // namespace vexo
