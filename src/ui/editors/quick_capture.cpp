#include "ui/editors/quick_capture.h"

#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vexo {

QuickCaptureDialog::QuickCaptureDialog(QWidget *parent) : VexoModal(parent, 0.54)
{
    setObjectName(QStringLiteral("quickCapture"));
    setCardWidth(560);
    setCardRadius(14);
    setTopPlacement(120);

    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(18, 14, 18, 12);
    col->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new VIcon(QStringLiteral("bolt"), 20, VColor::purpleHi));
    auto *title = new QLabel(QStringLiteral("Quick capture"));
    title->setFont(vFont(15, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
    head->addWidget(title);
    head->addStretch(1);
    auto *hint = new QLabel(QStringLiteral("Enter to save"));
    hint->setFont(vFont(11.5));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withAlphaF(Vexo::text, 0.5))));
    head->addWidget(hint);
    col->addLayout(head);

    m_field = new QTextEdit;
    m_field->setObjectName(QStringLiteral("captureField"));
    m_field->setAcceptRichText(false);
    m_field->setPlaceholderText(QStringLiteral("What's on your mind?"));
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setTabChangesFocus(true);
    m_field->document()->setDocumentMargin(2);
    m_field->installEventFilter(this);
    col->addWidget(m_field);
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitField(); });

    auto *foot = new QHBoxLayout;
    foot->setSpacing(6);
    auto *explain =
        new QLabel(QStringLiteral("Saved as a note. Ask the assistant to turn it into tasks whenever you like."));
    explain->setWordWrap(true);
    explain->setFont(vFont(11.5));
    setTextRole(explain, TextRole::muted);
    foot->addWidget(explain, 1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_capture = new QPushButton(QStringLiteral("Capture"));
    m_capture->setObjectName(QStringLiteral("capture"));
    m_capture->setStyleSheet(QStringLiteral("QPushButton { padding: 9px 18px; }"));
    for (QPushButton *b : {m_cancel, m_capture}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        foot->addWidget(b);
    }
    col->addLayout(foot);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_capture, &QPushButton::clicked, this, [this] { runLogged(save()); });

    fitField();
    m_field->setFocus();
}

void QuickCaptureDialog::fitField()
{
    // One to three lines, then it scrolls.
    const QFontMetrics fm(m_field->font());
    const int line = fm.lineSpacing();
    const int lines = std::clamp(int(std::ceil(m_field->document()->size().height() / std::max(1, line))), 1, 3);
    // Style sheet padding (6 px) and a border of up to 2 px on each side.
    m_field->setFixedHeight(lines * line + 2 * int(m_field->document()->documentMargin()) + 2 * (6 + 2));
}

bool QuickCaptureDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            runLogged(save());
            return true;
        }
    }
    return VexoModal::eventFilter(watched, event);
}

QCoro::Task<> QuickCaptureDialog::save()
{
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty() || m_saving)
        co_return;
    // Set once and never cleared: after a failed save only Cancel is left.
    m_saving = true;
    m_capture->setEnabled(false);
    QPointer<QuickCaptureDialog> self(this);
    Note n;
    n.text = text;
    co_await ops::saveNote(AppDb::instance(), n);
    if (self)
        accept();
}

QCoro::Task<> showQuickCapture(QWidget *parent)
{
    auto *dlg = new QuickCaptureDialog(parent);
    co_await runModal(dlg);
}

} // namespace vexo
