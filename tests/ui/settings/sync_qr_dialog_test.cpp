// The pairing dialog: its QR code read back by a barcode reader gives the pairing text.
#define ZX_USE_UTF8
#include "services/credential_store.h"
#include "services/sync_pairing.h"
#include "services/sync_service.h"
#include "support/sync_service_probe.h"
#include "support/test_env.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/settings/sync_qr_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <ZXing/ReadBarcode.h>

using namespace vexo;

namespace {

class OneInterface : public InterfaceLister {
public:
    QList<NetInterface> list() const override
    {
        return {NetInterface{QStringLiteral("wlan0"), false, {QHostAddress(QStringLiteral("172.20.0.7"))}}};
    }
};

// Returns the text of the code found in the picture, or an empty string when none is read, so a
// bad picture shows up as an unequal text in the caller's check.
std::string decode(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels of `grey`, which has to stay alive until the read is
    // over. The row length is passed because QImage pads each row to a multiple of four bytes: 101
    // grey pixels take 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view);
    return r.isValid() ? r.text() : std::string();
}

// Looks through all widgets, not only the top-level ones, so it finds the dialog wherever it is
// parented. A closed dialog that still exists is hidden and gives nullptr, like no dialog.
VexoModal *openDialog()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *m = qobject_cast<VexoModal *>(w);
            m && m->objectName() == QLatin1String("pairDialog") && m->isVisible())
            return m;
    return nullptr;
}

// Turns the end of a coroutine into a flag that QTRY_VERIFY can poll while events run. The callers
// drop the returned task, so `done` must stay alive until the dialog has ended.
QCoro::Task<> track(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

class SyncQrDialogTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        installVexoTheme();
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        InterfaceLister::set(std::make_shared<OneInterface>());
        SyncServiceProbe::reset();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the base fixture goes: these three are
        // shared by the whole process and would reach the next test.
        SyncServiceProbe::reset();
        InterfaceLister::set(nullptr);
        CredentialStore::setInstance(nullptr);
        StoreTest::TearDown();
    }
};

TEST_F(SyncQrDialogTest, TheCodeReadsAsThePairingTextAndCloseEndsTheDialog)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    bool done = false;
    track(showSyncQr(&window), &done);
    QTRY_VERIFY(openDialog() != nullptr);
    VexoModal *dlg = openDialog();
    const QString code = blockOn(SyncService::instance().pairingCode());

    auto *qr = dlg->findChild<QWidget *>(QStringLiteral("pairingQr"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(decode(qr->grab().toImage()), "vexosync://172.20.0.7:8765/" + code.toStdString());
    // The white square's corners are rounded: the corner pixel shows the card behind it.
    const QImage square = qr->grab().toImage();
    // Two pixels down in the middle of the top edge lies on the straight part of the square, clear
    // of the rounding.
    EXPECT_EQ(square.pixelColor(square.width() / 2, 2), QColor(Qt::white));
    EXPECT_NE(square.pixelColor(0, 0), QColor(Qt::white));

    auto *hint = dlg->findChild<QLabel *>(QStringLiteral("pairingHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Scan this in the phone's Settings \u2192 Device sync.\nOr type it in: "
                                           "172.20.0.7 \u00b7 code ") +
                                code);

    auto *close = dlg->findChild<QPushButton *>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(done);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(SyncQrDialogTest, WhileCodesAreRefusedTheDialogSaysUntilWhen)
{
    // The clock stands at 09:00:00, so the time in the refusal line can be written out: 09:00:01
    // is one first wait later.
    auto clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    QWidget window;
    window.resize(900, 700);
    window.show();
    bool done = false;
    track(showSyncQr(&window), &done);
    QTRY_VERIFY(openDialog() != nullptr);
    auto *refused = openDialog()->findChild<QLabel *>(QStringLiteral("pairingRefused"));
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->isVisible());
    // `<=` makes one try more than the free ones, which is the one that starts the wait. Each try
    // comes from its own address, from .40 up; the last is 40 + kFreeFailures, the .45 the line
    // names.
    for (int i = 0; i <= GuessBackoff::kFreeFailures; ++i)
        SyncServiceProbe::tryCode("000000", QHostAddress(QStringLiteral("192.168.1.%1").arg(40 + i)));
    // Checked without waiting for events: the label has to react within the failed try itself.
    EXPECT_TRUE(refused->isVisible());
    EXPECT_EQ(refused->text(), SyncService::codeRefusalLine(clock->now().addSecs(GuessBackoff::kFirstWaitSecs),
                                                            QStringLiteral("192.168.1.45")));
    EXPECT_EQ(refused->text(),
              QStringLiteral("Wrong pairing codes were tried, the last from 192.168.1.45: devices that have not "
                             "synced with this one yet are refused until 09:00:01. A device already paired keeps "
                             "syncing; showing the pairing code again lets a new device in at once."));
    QTest::qWait(50); // the card grows on its next layout
    EXPECT_GE(refused->y(), openDialog()->findChild<QLabel *>(QStringLiteral("pairingHint"))->geometry().bottom());
    openDialog()->grab().save(QStringLiteral("/tmp/i63_pair_refused.png"));
    QTest::mouseClick(openDialog()->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(done);
}

// The task has to end by itself here: with no dialog to close, a caller waiting for it would hang.
TEST_F(SyncQrDialogTest, AViewThatIsNoLongerShownOpensNothing)
{
    QWidget window; // never shown
    bool done = false;
    track(showSyncQr(&window), &done);
    QTRY_VERIFY(done);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST(QrImage, EveryModuleIsWholePixels)
{
    const QImage one = qrImage(QStringLiteral("vexosync://10.0.0.2:8765/123456"), 1);
    ASSERT_FALSE(one.isNull());
    const QImage five = qrImage(QStringLiteral("vexosync://10.0.0.2:8765/123456"), 5);
    // At scale 5 the first module covers pixels 0 to 4 both ways, so (0, 0) and (4, 4) are its
    // opposite corners. Both black means it was neither blurred nor cut.
    EXPECT_EQ(five.width(), one.width() * 5);
    // The finder pattern's corner module is black, whole.
    EXPECT_EQ(five.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(five.pixelColor(4, 4), QColor(Qt::black));
}

} // namespace

namespace {

// Pairing again: showing the code forgets the waits a guesser caused, so the device about to
// type it is not refused.
TEST_F(SyncQrDialogTest, ShowingThePairingCodeForgetsTheWaits)
{
    // With the clock standing still the wait cannot run out by itself, so only showing the code
    // can end it.
    auto clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    for (int i = 0; i <= GuessBackoff::kFreeFailures; ++i)
        SyncServiceProbe::tryCode("000000", QHostAddress(QStringLiteral("192.168.1.%1").arg(40 + i)));
    // Asserted first: without a wait in force the check after the dialog opens would pass for
    // nothing.
    ASSERT_TRUE(SyncServiceProbe::backoff().refusing(clock->now()));
    QWidget window;
    window.resize(900, 700);
    window.show();
    bool done = false;
    track(showSyncQr(&window), &done);
    QTRY_VERIFY(openDialog() != nullptr);
    EXPECT_FALSE(SyncServiceProbe::backoff().refusing(clock->now()));
    EXPECT_FALSE(openDialog()->findChild<QLabel *>(QStringLiteral("pairingRefused"))->isVisible());
    QTest::mouseClick(openDialog()->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(done);
}

} // namespace
