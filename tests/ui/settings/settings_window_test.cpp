// Settings in the whole window while dialogs stand over it: the welcome it is opened from, and a
// keyring that puts up a question of its own (a window of another program) when asked.
#include "core/next_signal.h"
#include "core/settings/shell_settings.h"
#include "core/settings/sync_settings.h"
#include "services/sync_keys.h"
#include "settings_test_kit.h"
#include "ui/frame/root_window.h"
#include "ui/settings/device_sync_card.h"
#include "ui/shots.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace vexo;
using namespace vexo::test;

namespace {

// A keyring that is not unlocked yet: the first request shows its own question, a window of its
// own above the app's, and every request waits until the question is closed.
class PromptingKeyring : public MemoryCredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        co_await prompt();
        co_return co_await MemoryCredentialStore::read(name);
    }
    QCoro::Task<> write(QString name, QString secret) override
    {
        co_await prompt();
        co_await MemoryCredentialStore::write(name, secret);
    }

    QPointer<QDialog> question;
    int prompts = 0;
    bool unlocked = false;

private:
    QCoro::Task<> prompt()
    {
        if (question) {
            co_await NextSignal(question.data(), &QDialog::finished);
            co_return;
        }
        if (unlocked)
            co_return;
        unlocked = true;
        ++prompts;
        auto *dialog = new QDialog;
        dialog->setObjectName(QStringLiteral("keyringQuestion"));
        dialog->setWindowTitle(QStringLiteral("Choose password for new keyring"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(420, 240);
        question = dialog;
        NextSignal answered(dialog, &QDialog::finished);
        dialog->open();
        co_await std::move(answered);
    }
};

class SettingsWindow : public SettingsTest {};

// The page, its scroller and the scrolled column fill the content area: no column left at an
// earlier size (cards ending early, a dead band below, the last line cut in half).
void expectPageFills(SettingsScreen *page, const char *when)
{
    SCOPED_TRACE(when);
    const QWidget *host = page->parentWidget()->parentWidget(); // the stack's host
    EXPECT_EQ(page->mapTo(host, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(page->size(), host->size());
    const QScrollArea *scroll = page->scroller();
    EXPECT_EQ(scroll->size(), page->size());
    const QWidget *column = scroll->widget();
    const QWidget *port = scroll->viewport();
    EXPECT_EQ(column->width(), port->width());
    EXPECT_GE(column->height(), port->height());
    EXPECT_GE(column->height(), column->heightForWidth(column->width()));
}

TEST_F(SettingsWindow, ThePageFillsTheWindowThroughTheWelcomeAndTheKeyringsQuestion)
{
    auto keyring = std::make_shared<PromptingKeyring>();
    keyring->secrets.insert(sync_settings::kCode.name(), QStringLiteral("482913"));
    CredentialStore::setInstance(keyring);
    for (PortalSection s : allSections())
        test::storeText(shell_settings::introSeen(s), QStringLiteral("seen"));
    RootWindow win;
    win.quit = [] {};
    win.restart = [] {};
    win.resize(1280, 800);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QPushButton *pair = nullptr;
    ASSERT_TRUE(waitFor([&] {
        pair = win.findChild<QPushButton *>(QStringLiteral("pairDevice"));
        return pair && pair->isVisible();
    }));
    QTest::mouseClick(pair, Qt::LeftButton);
    SettingsScreen *page = nullptr;
    ASSERT_TRUE(waitFor([&] {
        page = win.findChild<SettingsScreen *>();
        return page && page->isVisible() && page->loaded();
    }));
    QTest::qWait(300);              // the section's entrance ends
    EXPECT_EQ(keyring->prompts, 0); // opening the page asks nothing
    expectPageFills(page, "opened from the welcome");

    DeviceSyncCard *card = page->deviceSync();
    page->scroller()->ensureWidgetVisible(card, 0, 0);
    QTest::mouseClick(card->showCodeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return keyring->question && keyring->question->isVisible(); }));
    QTest::qWait(200);
    expectPageFills(page, "behind the keyring's question");
    test::shoot(&win, QStringLiteral("settings_window_behind_keyring_question"));
    keyring->question->accept();
    auto *line = card->findChild<QLabel *>(QStringLiteral("serverLabel"));
    ASSERT_TRUE(waitFor([&] { return line->text().contains(QStringLiteral("482913")); }))
        << line->text().toStdString() << " prompts " << keyring->prompts << " calls " << keyring->calls;
    QTest::qWait(200);
    expectPageFills(page, "after the keyring's question");
    test::shoot(&win, QStringLiteral("settings_window_after_keyring_question"));

    win.resize(1500, 900);
    QTest::qWait(300);
    expectPageFills(page, "after a resize");
}

// No button of the page is cut at its bottom ("Back up now", "Choose…", "Change" were): each is
// laid out at least as high as it asks, and what it asks holds its text's line and its padding,
// wide and narrow, with a backup folder chosen and without.
TEST_F(SettingsWindow, EveryButtonIsAsHighAsItsText)
{
    for (bool chosen : {false, true}) {
        if (chosen) {
            const QString backups = QDir(m_tmp->path()).filePath(QStringLiteral("Backups"));
            QDir().mkpath(backups);
            test::storeText(sync_keys::kBackupDir, backups);
        }
        for (int width : {1100, 420}) {
            auto page = openPage(width);
            QTest::qWait(400); // cards' animations end
            int seen = 0;
            for (QPushButton *b : page->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(page.get()) || b->text().isEmpty())
                    continue;
                ++seen;
                const std::string what = b->text().toStdString() + " at " + std::to_string(width);
                EXPECT_GE(b->sizeHint().height(), b->fontMetrics().height() + 4) << what;
                EXPECT_GE(b->height(), b->sizeHint().height()) << what;
            }
            EXPECT_GT(seen, 10);
            const QStringList labels = [&] {
                QStringList out;
                for (QPushButton *b : page->findChildren<QPushButton *>())
                    if (b->isVisibleTo(page.get()))
                        out << b->text();
                return out;
            }();
            EXPECT_TRUE(labels.contains(QStringLiteral("Back up now")));
            EXPECT_TRUE(labels.contains(chosen ? QStringLiteral("Change") : QStringLiteral("Choose\u2026")));
        }
    }
}

} // namespace
