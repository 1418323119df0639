/*
 * Shows the log text it is given in a read-only view; the text is fixed at construction. "Clear
 * log" empties the log and accepts the dialog, while "Close" rejects it and leaves the log alone.
 */
#include "ui/settings/recent_errors_dialog.h"

#include "services/error_log.h"
#include "ui/kit/theme.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

RecentErrorsDialog::RecentErrorsDialog(const QString &text, QWidget *parent) : VexoModal(parent)
{
    setObjectName(QStringLiteral("recentErrors"));
    // The 48 covers the left and right margins of 24 set below, which leaves 560 for the text.
    setCardWidth(560 + 48);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Recent errors"));
    title->setFont(vFont(16, QFont::DemiBold, true));
    col->addWidget(title);

    m_text = new QPlainTextEdit(text);
    m_text->setObjectName(QStringLiteral("textView"));
    m_text->setReadOnly(true);
    // Must follow setReadOnly(), which sets these flags itself. Keyboard selection lets the text
    // be copied without a mouse.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    m_text->setFont(mono);
    m_text->setMinimumHeight(220);
    col->addWidget(m_text, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    m_clear = new QPushButton(QStringLiteral("Clear log"));
    setButtonKind(m_clear, ButtonKind::text);
    m_close = new QPushButton(QStringLiteral("Close"));
    for (QPushButton *b : {m_clear, m_close}) {
        // Buttons in a dialog are auto-default otherwise, and Enter could then press "Clear log".
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        ErrorLog::instance().clear();
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vexo
