/*
 * Builds the first-run card from three short notes and an optional name field, and hands the
 * outcome to whoever listens to chosen(). The dialog stores nothing itself: both buttons and the
 * save answer of the close question end in the same two steps, emitting chosen() with the trimmed
 * name and then accepting. capitaliseWords() tidies the name while it is typed.
 */
#include "ui/shell/welcome_dialog.h"

#include "ui/kit/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// Only whitespace starts a new word, and letters after the first keep their case: "mary-ann
// mcDonald" gives "Mary-ann McDonald". Each character is replaced by exactly one, so the length
// never changes and a cursor position stays valid.
QString capitaliseWords(const QString &text)
{
    QString out = text;
    bool start = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            start = true;
        } else {
            if (start)
                c = c.toUpper();
            start = false;
        }
    }
    return out;
}

WelcomeDialog::WelcomeDialog(QWidget *parent) : VexoModal(parent)
{
    setObjectName(QStringLiteral("welcome"));
    setWindowTitle(QStringLiteral("Welcome to VeXo Portal"));
    // The body's 420 plus the layout's margins of 24 on either side, 468 in all.
    setCardWidth(420 + 48);
    auto *lay = new QVBoxLayout(card());
    lay->setContentsMargins(24, 22, 24, 18);
    lay->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Welcome to VeXo Portal"), card());
    title->setFont(vFont(18, 700, true));
    lay->addWidget(title);
    lay->addSpacing(18);

    auto *body = new QWidget(card());
    body->setFixedWidth(420);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const std::pair<const char *, const char *> rows[] = {
        {"lock_rounded",
         "Everything lives on this device. No account, no cloud, no tracking — your data never leaves your machines."},
        {"dashboard_rounded", "Projects, to-dos, finances, subscriptions, habits, workouts, recipes, backlogs — turn "
                              "sections on or off any time in Settings."},
        {"sync_rounded", "Got the app on another device already? Pair them in Settings → Device sync and everything "
                         "merges over your own WiFi."},
    };
    for (const auto &[glyph, text] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new VIcon(QString::fromLatin1(glyph), 18, VColor::purpleHi, body), 0, Qt::AlignTop);
        // The texts hold dashes and arrows outside Latin-1 and need UTF-8 decoding; the icon names
        // are plain ASCII.
        auto *label = new QLabel(QString::fromUtf8(text), body);
        label->setWordWrap(true);
        label->setFont(vFont(12.5));
        row->addWidget(label, 1, Qt::AlignTop);
        col->addLayout(row);
        col->addSpacing(12);
    }
    col->addSpacing(4);
    auto *fieldLabel = new QLabel(QStringLiteral("What should we call you?"), body);
    fieldLabel->setFont(vFont(12));
    setTextRole(fieldLabel, TextRole::muted);
    col->addWidget(fieldLabel);
    col->addSpacing(6);
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("welcomeName"));
    m_name->setPlaceholderText(QStringLiteral("Shown in the dashboard greeting (optional)"));
    // textEdited reports typing but not setText(), so the correction does not trigger itself.
    // setText() moves the cursor to the end; without restoring it, a letter inserted mid-name
    // would send the cursor away from the typing.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString cap = capitaliseWords(t);
        if (cap != t) {
            const int pos = m_name->cursorPosition();
            m_name->setText(cap);
            m_name->setCursorPosition(pos);
        }
    });
    col->addWidget(m_name);
    lay->addWidget(body);
    lay->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *pair = new QPushButton(QStringLiteral("Pair another device"), card());
    pair->setObjectName(QStringLiteral("pairDevice"));
    // Without auto-default this button does not take over the default role when it gets focus, so
    // "Start fresh" keeps it.
    pair->setAutoDefault(false);
    setButtonKind(pair, ButtonKind::text);
    actions->addWidget(pair);
    auto *fresh = new QPushButton(QStringLiteral("Start fresh"), card());
    fresh->setObjectName(QStringLiteral("startFresh"));
    fresh->setDefault(true);
    actions->addWidget(fresh);
    lay->addLayout(actions);

    connect(fresh, &QPushButton::clicked, this, [this] {
        Q_EMIT chosen(startFresh, name());
        accept();
    });
    connect(pair, &QPushButton::clicked, this, [this] {
        Q_EMIT chosen(pairDevice, name());
        accept();
    });
}

// Spaces alone trim to an empty name, which hasUnsavedChanges() counts as nothing typed.
QString WelcomeDialog::name() const { return m_name->text().trimmed(); }

QString WelcomeDialog::unsavedText() const { return QStringLiteral("The name you typed is not saved yet."); }

// Nothing is awaited and no step reports failure, so the result is always true.
QCoro::Task<bool> WelcomeDialog::saveChanges()
{
    Q_EMIT chosen(startFresh, name());
    accept();
    co_return true;
}

} // namespace vexo
