/*
 * Lets the user type, save or detect the path of the Flutter tool and keeps it in one setting,
 * kFlutterPath. Saving passes the text through flutterPathToStore() first, while detection stores
 * the path it found directly. The field is refilled whenever the page applies a new snapshot. Both
 * actions are coroutines that report success or failure through the page, if it still exists.
 */
#include "ui/settings/flutter_card.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "services/error_log.h"
#include "services/project_runner.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_screen.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// The platform is a parameter rather than being looked up here, so either wording can be requested
// on any system.
QString flutterHelpText(bool windows)
{
    if (windows)
        return QStringLiteral("Path to flutter.bat (Windows) or the flutter binary (Mac), used by a project's Simulate "
                              "button. Leave blank to auto-detect. Set this if you get \u201Cflutter is not "
                              "recognized\u201D.");
    return QStringLiteral("Path to the flutter binary (for example ~/flutter/bin/flutter), used by a project's "
                          "Simulate button. Leave blank to auto-detect. Set this if you get \u201Cflutter: command "
                          "not found\u201D.");
}

QString flutterFieldHint(bool windows)
{
    return windows ? QStringLiteral("e.g. C:\\src\\flutter\\bin\\flutter.bat")
                   : QStringLiteral("e.g. ~/flutter/bin/flutter");
}

// With home "/home/me", "~/flutter/bin/flutter" loses its first two characters and becomes
// "/home/me/flutter/bin/flutter". A form such as "~other/flutter" is left as typed, as is every
// path when home is unknown. Blank input stays blank, which means auto-detect.
QString flutterPathToStore(const QString &typed, bool windows, const QString &home)
{
    const QString path = typed.trimmed();
    if (windows || home.isEmpty())
        return path;
    if (path == QLatin1String("~"))
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return QDir(home).filePath(path.mid(2));
    return path;
}

FlutterCard::FlutterCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("flutterCard"));
    const bool windows = RunnerPlatform::current().windows;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("code"), QStringLiteral("FLUTTER SDK (for \u201CSimulate\u201D)")));
    col->addSpacing(8);
    m_help = cardHelp(flutterHelpText(windows));
    col->addWidget(m_help);
    col->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("flutterPathField"));
    m_field->setPlaceholderText(flutterFieldHint(windows));
    m_field->setMinimumWidth(80);
    row->addWidget(m_field, 1);
    m_detect = new QPushButton(QStringLiteral("Detect"));
    setButtonKind(m_detect, ButtonKind::outlined);
    m_save = new QPushButton(QStringLiteral("Save"));
    for (QPushButton *b : {m_detect, m_save}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(m_detect);
    row->addWidget(m_save);
    col->addLayout(row);
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });
    // Return in the field does the same as the Save button.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(save()); });
    connect(m_detect, &QPushButton::clicked, this, [this] { runLogged(detect()); });
    // The card subscribes to the page's snapshots itself, so its field follows each applied
    // snapshot.
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
}

void FlutterCard::apply(const SettingsSnapshot &s) { showStored(m_field, s.flutterPath); }

// The path is worked out before the wait, while the card is certainly alive. On success the field
// shows what was stored, so a typed "~/" turns into the full home path.
QCoro::Task<> FlutterCard::save()
{
    QPointer<SettingsScreen> page(m_page);
    QPointer<QLineEdit> field(m_field);
    const QString path = flutterPathToStore(m_field->text(), RunnerPlatform::current().windows,
                                            RunnerPlatform::current().env(QStringLiteral("HOME")));
    QString message = kFlutterSaved;
    try {
        co_await settings::set(settings_page::kFlutterPath, path);
        if (field)
            field->setText(path);
    } catch (const std::exception &e) {
        // The typed text stays in the field for another try.
        message = QStringLiteral("Could not save the Flutter path: ") + QString::fromUtf8(e.what());
    }
    if (page)
        page->say(message, true);
}

QCoro::Task<> FlutterCard::detect()
{
    // The disabled button stops a second click, while this flag also stops a direct call to this
    // public method during a search.
    if (m_detecting)
        co_return;
    QPointer<FlutterCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    m_detecting = true;
    m_detect->setEnabled(false);
    const std::optional<QString> found = co_await autoDetectFlutter();
    if (!self)
        co_return;
    // The flag and button are reset before the result is examined, so the not-found return below
    // leaves Detect usable again and the typed text untouched.
    m_detecting = false;
    m_detect->setEnabled(true);
    if (!found) {
        if (page)
            page->say(kFlutterNotFound, true);
        co_return;
    }
    // The field is filled before the path is stored, so if storing fails the found path is still
    // there and Save can try again. After the next wait only the page is used, which has its own
    // guard.
    m_field->setText(*found);
    QString message = QStringLiteral("Found Flutter at ") + *found;
    try {
        co_await settings::set(settings_page::kFlutterPath, *found);
    } catch (const std::exception &e) {
        message = QStringLiteral("Could not save the Flutter path: ") + QString::fromUtf8(e.what());
    }
    if (page)
        page->say(message, true);
}

} // namespace vexo
