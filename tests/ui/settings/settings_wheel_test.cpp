// Scrolling the Settings page with the wheel changes nothing: a drop-down takes the wheel only
// once it has the focus; before that, the turn scrolls the page.
#include "services/lock_service.h"
#include "settings_test_kit.h"
#include "ui/kit/wheel_guard.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

using namespace vexo;
using namespace vexo::test;

namespace {

class SettingsWheel : public SettingsTest {
protected:
    void TearDown() override
    {
        LockService::instance().resetForTests();
        SettingsTest::TearDown();
    }
    QList<QStringList> storedSettings()
    {
        return sql([](Sql &s) {
            QList<QStringList> out;
            for (const Row &r : s.query(QStringLiteral("SELECT key, value FROM settings ORDER BY key")))
                out << QStringList{r.text(u"key"), r.text(u"value")};
            return out;
        });
    }
};

// One notch of the wheel over the middle of `w`, as the pointer would turn it there.
void turnWheel(QWidget *w, int notches)
{
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(SettingsWheel, TurningTheWheelOverEveryDropDownChangesNothingStoredAndScrollsThePage)
{
    blockOn(LockService::instance().enable(QStringLiteral("2468"))); // shows the re-lock drop-down too
    auto page = openPage(1100);
    QTest::qWait(200);
    const QList<QStringList> before = storedSettings();
    QList<QComboBox *> boxes;
    for (QComboBox *box : page->findChildren<QComboBox *>())
        if (box->isVisibleTo(page.get()) && box->count() > 1)
            boxes << box;
    ASSERT_EQ(boxes.size(), 3); // the currency, the tag kind and the re-lock time
    QScrollBar *bar = page->scroller()->verticalScrollBar();
    bar->setValue(0);
    for (QComboBox *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        page->scroller()->ensureWidgetVisible(box);
        const int index = box->currentIndex();
        const int scrolled = bar->value();
        turnWheel(box, -1);
        EXPECT_EQ(box->currentIndex(), index);
        if (scrolled < bar->maximum())
            EXPECT_GT(bar->value(), scrolled) << "the page scrolls instead";
        turnWheel(box, 1);
        turnWheel(box, 1);
        EXPECT_EQ(box->currentIndex(), index);
    }
    QTest::qWait(300); // a write it had started would land now
    EXPECT_EQ(storedSettings(), before);

    // Once it has the focus, the wheel is the drop-down's (the tag kind: it writes nothing).
    QComboBox *box = page->findChild<QComboBox *>(QStringLiteral("tagKindBox"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    const int index = box->currentIndex();
    turnWheel(box, index + 1 < box->count() ? -1 : 1);
    EXPECT_NE(box->currentIndex(), index);
}

TEST(WheelGuardRule, HoldsDropDownsSpinBoxesAndSlidersButNotScrollBars)
{
    QComboBox box;
    QSpinBox spin;
    QScrollBar bar;
    EXPECT_TRUE(kit::wheelGuarded(&box));
    EXPECT_TRUE(kit::wheelGuarded(&spin));
    EXPECT_FALSE(kit::wheelGuarded(&bar));
    // A turn would otherwise give the focus, and with it the value, before it arrives.
    kit::installWheelGuard();
    box.ensurePolished();
    EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
}
