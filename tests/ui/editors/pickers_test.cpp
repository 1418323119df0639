#include "core/async.h"
#include "ui/editors/pickers.h"
#include "ui/kit/vexo_modal.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

// The pickers read their answer in a slot on the dialog that writes into their own frame. Once a
// picker has answered, that frame is gone while the dialog waits to be freed: a second accept in
// that time (a double click, Enter on top of OK) must reach no slot.
TEST(Pickers, OnceAnsweredTheDialogReachesNoSlotOfThePicker)
{
    QWidget parent;
    parent.resize(700, 500);
    parent.show();
    for (bool date : {false, true}) {
        std::optional<QTime> time;
        std::optional<QDate> day;
        QPointer<VexoModal> dlg;
        auto find = [&] { return (dlg = parent.findChild<VexoModal *>()) != nullptr; };
        if (date) {
            auto picking = pickDate(&parent, QDate(2026, 12, 16), QDate(2026, 1, 1), QDate(2027, 12, 31));
            ASSERT_TRUE(QTest::qWaitFor(find, 3000));
            dlg->accept();
            day = blockOn(std::move(picking));
        } else {
            auto picking = pickTime(&parent, QTime(9, 30));
            ASSERT_TRUE(QTest::qWaitFor(find, 3000));
            dlg->accept();
            time = blockOn(std::move(picking));
        }
        if (date)
            EXPECT_EQ(day, std::optional<QDate>(QDate(2026, 12, 16)));
        else
            EXPECT_EQ(time, std::optional<QTime>(QTime(9, 30)));
        ASSERT_TRUE(dlg) << "freed later, from the event loop";
        EXPECT_FALSE(QObject::disconnect(dlg.data(), &QDialog::accepted, dlg.data(), nullptr));
        dlg->accept(); // reaches nothing of the ended picker
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isNull(); }, 3000));
    }
}

} // namespace
