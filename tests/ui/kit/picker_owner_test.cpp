// A system file picker belongs to the outermost window, and what it picked is dropped when the
// widget it was opened from was deleted while its loop ran (the assistant's overlay closed and
// deleted behind its "Attach documents" picker once freed the picker from under its own loop).
#include "ui/kit/picker_owner.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace vexo {
namespace {

TEST(PickerOwner, IsTheOutermostWindowAndDropsWhatCameBackForADeletedWidget)
{
    QWidget root;
    auto *overlay = new QDialog(&root); // a window of its own, with a parent
    auto *field = new QLineEdit(overlay);
    EXPECT_EQ(pickerOwner(field), &root);
    EXPECT_EQ(pickerOwner(&root), &root);
    EXPECT_EQ(pickerOwner(nullptr), nullptr);

    QWidget *ownerSeen = nullptr;
    EXPECT_EQ(pickFor(field,
                      [&](QWidget *owner) {
                          ownerSeen = owner;
                          return QStringLiteral("/tmp/a.txt");
                      }),
              QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(ownerSeen, &root);

    // The overlay goes while the picker runs: the owner lives on and nothing comes back.
    QPointer<QWidget> rootAlive(&root);
    const QStringList picked = pickFor(field, [&](QWidget *owner) {
        delete overlay;
        EXPECT_TRUE(rootAlive);
        return QStringList{owner ? QStringLiteral("/tmp/b.pdf") : QString()};
    });
    EXPECT_TRUE(picked.isEmpty());
}

} // namespace
} // namespace vexo
