// The Finances screen on the shared store fixture (mid-May 2026), for its screen, menu and export
// tests.
#pragma once

#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/finances/entry_editor.h"
#include "ui/finances/entry_list.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/finances_platform.h"
#include "ui/finances/finances_screen.h"
#include "ui/finances/profile_editor.h"
#include "ui/finances/stat_tile.h"
#include "ui/finances/trend_chart.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"
#include "ui/screen_test.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/money_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vexo {

// Runs a real FinancesScreen against the test store with the clock fixed at noon on 14 May 2026. A
// test usually stores its entries and profiles first, calls open(), and calls settle() again after
// each change that makes the screen reload, before it reads the screen. The platform hooks are
// shared by the process, so they are saved before a test and put back after it.
inline QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// The newest message at the bottom of the window (an older one is still being removed).
class FinScreen : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(at(2026, 5, 14));
        // A copy, so a test may replace any hook in finPlatform() and TearDown() can still restore
        // the whole set.
        m_saved = finPlatform();
    }
    void TearDown() override
    {
        // Writes the screen started (the selected book) finish before the store goes.
        if (m_screen)
            settle();
        // The screen goes first, while the hooks and the store it uses are still in place.
        m_screen.reset();
        finPlatform() = m_saved;
        ScreenTest::TearDown();
    }
    FinEntry add(QString title, QString kind, QDateTime date, double amount = 10, std::optional<qint64> profile = {},
                 bool recurring = false)
    {
        FinEntry e;
        e.title = title;
        e.kind = kind;
        e.date = date;
        e.amount = amount;
        e.profileId = profile;
        e.recurring = recurring;
        // The returned entry carries its new id, so a test can save it again as an edit of the
        // same record.
        e.id = blockOn(ops::saveFinEntry(store(), e));
        return e;
    }
    qint64 addProfile(QString name, int sortOrder = 0)
    {
        FinProfile p;
        p.name = name;
        p.sortOrder = sortOrder;
        p.id = blockOn(ops::saveFinProfile(store(), p));
        return *p.id;
    }
    FinancesScreen *open(int width = 1100)
    {
        // A second open() builds the new screen before the old one is deleted, and pointers from
        // the first call then dangle.
        m_screen = std::make_unique<FinancesScreen>();
        m_screen->resize(width, 760);
        m_screen->show();
        settle();
        return m_screen.get();
    }
    // Waits until a load has been applied and no further load starts or is pending for a while.
    void settle()
    {
        // ASSERT leaves only settle() itself: a caller such as open() carries on after a failure
        // and still returns its screen.
        ASSERT_TRUE(settleReload([&] { return m_screen->applied(); }, *m_screen->binding()->live(),
                                 [&] { return m_screen->loading(); }));
        ASSERT_TRUE(m_screen->snapshot());
    }
    template <typename T>
    T *dialog()
    {
        // Looks again while events run, for up to 3 seconds, since a dialog may open from a queued
        // call. The timeout is not reported here; the caller gets null and has to check for it.
        T *d = nullptr;
        (void)QTest::qWaitFor([&] { return (d = m_screen->findChild<T *>()) != nullptr; }, 3000);
        return d;
    }
    std::optional<FinEntry> byTitle(const QString &title)
    {
        // Reads the store and not the screen, so it shows what was really saved. With equal titles
        // the first one listed wins.
        for (const FinEntry &e : blockOn(ops::finEntries(store())))
            if (e.title == title)
                return e;
        return std::nullopt;
    }

    std::unique_ptr<FinancesScreen> m_screen;
    FinPlatform m_saved;
};

} // namespace vexo
