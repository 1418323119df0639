// The typed rows of the editor frame: a choice row shows the stored value, and keeps one it does
// not offer until another is picked; a switch row flips once for a press anywhere on it, the box
// included; a date row's clear button exists only when asked for, and the row hides as one.
#include "ui/editors/editor_frame.h"
#include "ui/kit/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vexo {
namespace {

const QList<EditorFrame::Choice> kKinds{{QStringLiteral("Loan"), QStringLiteral("loan")},
                                        {QStringLiteral("Mortgage"), QStringLiteral("mortgage")},
                                        {QStringLiteral("Card"), QStringLiteral("card")}};

struct ChoiceCase {
    const char *name;
    QVariant current;
    int index; // the entry shown
};

class ChoiceRowTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceRowTest, ShowsTheStoredValueElseTheFirst)
{
    QWidget host;
    auto *col = new QVBoxLayout(&host);
    for (auto at : {EditorFrame::LabelAt::above, EditorFrame::LabelAt::beside}) {
        QComboBox *box = EditorFrame::choiceRow(col, QStringLiteral("Type"), kKinds, GetParam().current, at);
        EXPECT_EQ(box->currentIndex(), GetParam().index);
        EXPECT_EQ(box->count(), kKinds.size());
        EXPECT_EQ(box->accessibleName(), QStringLiteral("Type"));
    }
}

INSTANTIATE_TEST_SUITE_P(EditorRows, ChoiceRowTest,
                         testing::Values(ChoiceCase{"offered", QStringLiteral("card"), 2},
                                         ChoiceCase{"first", QStringLiteral("loan"), 0},
                                         ChoiceCase{"notOffered", QStringLiteral("lease"), 0},
                                         ChoiceCase{"none", QVariant(), 0}),
                         [](const testing::TestParamInfo<ChoiceCase> &i) { return std::string(i.param.name); });

TEST(EditorRows, AValueNotOfferedIsKeptUntilAnotherIsPicked)
{
    QWidget host;
    auto *col = new QVBoxLayout(&host);
    QComboBox *box = EditorFrame::choiceRow(col, QStringLiteral("Type"), kKinds);
    EditorFrame::keepChoice(box, QStringLiteral("lease"), QStringLiteral("Lease"));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("lease"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Lease"));
    // Keeping an offered value adds nothing.
    EditorFrame::keepChoice(box, QStringLiteral("mortgage"), QStringLiteral("Mortgage again"));
    EXPECT_EQ(box->count(), kKinds.size() + 1);
    EXPECT_EQ(box->currentIndex(), 1);
}

TEST(EditorRows, ASwitchFlipsOnceForAPressOnItsWordsOrItsBox)
{
    QWidget host;
    auto *col = new QVBoxLayout(&host);
    QCheckBox *box = EditorFrame::switchRow(col, QStringLiteral("Repeats monthly"), false);
    host.resize(360, 80);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy clicked(box, &QCheckBox::clicked);
    QWidget *row = box->parentWidget();
    auto *words = row->findChild<QLabel *>();
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text(), QStringLiteral("Repeats monthly"));

    QTest::mouseClick(row, Qt::LeftButton, {}, words->geometry().center());
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    EXPECT_FALSE(box->isChecked());
    // The box takes its own press: the row must not flip it a second time.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    // Editors that listen for a user's click hear every one of them.
    EXPECT_EQ(clicked.size(), 3);
}

TEST(EditorRows, ADateRowHasAClearButtonOnlyWhenAskedAndHidesAsOne)
{
    QWidget host;
    auto *col = new QVBoxLayout(&host);
    const EditorFrame::DateLine plain =
        EditorFrame::dateRow(col, QStringLiteral("calendar_month"), VColor::purpleHi, QStringLiteral("Change"));
    EXPECT_EQ(plain.clear, nullptr);
    EXPECT_EQ(plain.change->text(), QStringLiteral("Change"));
    const EditorFrame::DateLine clearable = EditorFrame::dateRow(col, QStringLiteral("schedule"), VColor::muted,
                                                                 QStringLiteral("Set time"), QStringLiteral("Clear"));
    ASSERT_NE(clearable.clear, nullptr);
    EXPECT_EQ(clearable.clear->text(), QStringLiteral("Clear"));
    host.show();
    clearable.row->hide();
    EXPECT_FALSE(clearable.text->isVisibleTo(&host));
    EXPECT_FALSE(clearable.change->isVisibleTo(&host));
    EXPECT_TRUE(plain.change->isVisibleTo(&host));
}

} // namespace
} // namespace vexo
