// The kit's shared controls: the segmented control leaves the selection to its owner, the
// spinner turns only while it is on screen, and a button is never pressed by Enter in a field.
// Setting a sheet, an icon or a value a widget shows already asks for no new layout, so that a
// reload that changed nothing shown costs none. Keyed rows keep what a refresh still shows, and a
// label that elides shows what eliding its whole text gives at its width. A painted list's pointer
// is a hand over its rows unless the list keeps its own.
#include "ui/kit/clear_layout.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/keyed_rows.h"
#include "ui/kit/painted_list.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/spinner.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vexo {
namespace {

SegmentedControl *sizes(QWidget *parent)
{
    auto *c = new SegmentedControl({{QStringLiteral("s"), QStringLiteral("Small")},
                                    {QStringLiteral("m"), QStringLiteral("Medium")},
                                    {QStringLiteral("l"), QStringLiteral("Large")}},
                                   {}, parent);
    c->setValue(QStringLiteral("m"));
    return c;
}

TEST(SegmentedControl, APressAsksAndTheOwnerDecides)
{
    QWidget host;
    SegmentedControl *c = sizes(&host);
    QSignalSpy chosen(c, &SegmentedControl::chosen);
    QSignalSpy picked(c, &SegmentedControl::picked);

    c->segment(2)->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("l"));
    EXPECT_EQ(picked.first().first().toInt(), 2);
    // Nothing moves until the owner says so.
    EXPECT_EQ(c->selected(), QStringLiteral("m"));
    EXPECT_FALSE(c->segment(2)->isChecked());
    EXPECT_TRUE(c->segment(1)->isChecked());

    c->setValue(QStringLiteral("l"));
    EXPECT_EQ(c->selectedIndex(), 2);
    EXPECT_TRUE(c->segment(2)->isChecked());
    EXPECT_FALSE(c->segment(1)->isChecked());
}

TEST(SegmentedControl, PressingTheSelectedOneSaysSoOnlyWhenAsked)
{
    QWidget host;
    SegmentedControl *c = sizes(&host);
    QSignalSpy chosen(c, &SegmentedControl::chosen);
    c->segment(1)->click();
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_TRUE(c->segment(1)->isChecked()); // the press did not untick it

    c->setRepeatPicks(true);
    c->segment(1)->click();
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_TRUE(c->segment(1)->isChecked());
}

TEST(SegmentedControl, AValueItDoesNotKnowSelectsNone)
{
    QWidget host;
    SegmentedControl *c = sizes(&host);
    c->setValue(QStringLiteral("xl"));
    EXPECT_EQ(c->selected(), QString());
    EXPECT_EQ(c->selectedIndex(), -1);
    for (int i = 0; i < c->count(); ++i)
        EXPECT_FALSE(c->segment(i)->isChecked()) << i;
    // Labels never become mnemonics.
    c->setLabel(0, QStringLiteral("S & M"));
    EXPECT_EQ(c->segment(0)->text(), QStringLiteral("S && M"));
}

// Counts the layout requests a widget's parent receives.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

TEST(KitControls, SettingWhatAWidgetShowsAlreadyAsksForNoLayout)
{
    // As in the app, the bundled fonts are there before any widget: loading them changes what
    // every font names (the emoji fonts follow), so a widget made before would rightly change.
    installVexoTheme();
    QWidget host;
    auto *col = new QVBoxLayout(&host);
    auto *label = new QLabel(QStringLiteral("Backup folder"));
    auto *button = new QPushButton(QStringLiteral("Back up now"));
    SegmentedControl *c = sizes(nullptr);
    col->addWidget(label);
    col->addWidget(button);
    col->addWidget(c);
    const QString sheet = QStringLiteral("QLabel { color: #aabbcc; padding: 2px 8px; }");
    setSheet(label, sheet);
    setGlyphIcon(button, QStringLiteral("backup_rounded"), VColor::text);
    host.show();
    // The first layout is done: what show() posted is handled, however slowly the machine runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents();
    LayoutRequests requests(&host);
    const qint64 iconKey = button->icon().cacheKey();
    for (int i = 0; i < 3; ++i) {
        setSheet(label, sheet);
        setGlyphIcon(button, QStringLiteral("backup_rounded"), VColor::text);
        c->setValue(QStringLiteral("m"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(button->icon().cacheKey(), iconKey);
    EXPECT_EQ(label->styleSheet(), sheet);

    // What changed is still set.
    setGlyphIcon(button, QString(), VColor::text);
    EXPECT_TRUE(button->icon().isNull());
    setGlyphIcon(button, QStringLiteral("backup_rounded"), VColor::text);
    EXPECT_FALSE(button->icon().isNull());
    c->setValue(QStringLiteral("l"));
    EXPECT_TRUE(c->segment(2)->isChecked());
}

// Enter in a dialog's field presses its focused or first auto-default button: none of the kit's.
TEST(KitButton, EnterInADialogFieldPressesNothing)
{
    QDialog dialog;
    auto *col = new QVBoxLayout(&dialog);
    auto *field = new QLineEdit;
    col->addWidget(field);
    int clicks = 0;
    col->addWidget(kit::button(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::filled, [&] { ++clicks; }));
    QPushButton *plain = kit::button(QStringLiteral("Save"), ButtonKind::outlined);
    QObject::connect(plain, &QPushButton::clicked, [&] { ++clicks; });
    col->addWidget(plain);
    dialog.show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(Spinner, TurnsOnlyWhileShown)
{
    QWidget host;
    host.resize(60, 60);
    auto *spin = new Spinner(20, &host);
    EXPECT_EQ(spin->size(), QSize(20, 20));
    host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spin->phase() != 0; }));
    spin->hide();
    const int stopped = spin->phase();
    QTest::qWait(Spinner::kStepMs * 4);
    EXPECT_EQ(spin->phase(), stopped);
}

// A row rebuilt from a click on one of its own buttons: the button is off the screen and out of
// the row at once, and freed only after the click has returned (the toolkit reads it on the way
// out of the click).
TEST(ClearLayout, AButtonThatEmptiesItsOwnRowOutlivesItsClick)
{
    QWidget row;
    auto *col = new QVBoxLayout(&row);
    auto *inner = new QWidget;
    auto *innerRow = new QVBoxLayout(inner);
    auto *b = new QToolButton;
    innerRow->addWidget(b);
    col->addWidget(inner);
    col->addWidget(new QToolButton);
    row.show();
    QPointer<QToolButton> pressed(b);
    bool aliveAfter = false, hiddenAfter = false, detachedAfter = false;
    QObject::connect(b, &QToolButton::clicked, &row, [&] { kit::clearLayout(col); });
    QObject::connect(b, &QToolButton::clicked, &row, [&] {
        aliveAfter = !pressed.isNull();
        hiddenAfter = pressed && !pressed->isVisible();
        detachedAfter = row.findChildren<QToolButton *>().isEmpty();
    });
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(aliveAfter);
    EXPECT_TRUE(hiddenAfter);
    EXPECT_TRUE(detachedAfter);
    EXPECT_EQ(col->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pressed.isNull());
    kit::discardWidget(nullptr);
}

// The rows in the layout, by name, before its closing stretch.
QStringList rowNames(QVBoxLayout *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << (box->itemAt(i)->widget() ? box->itemAt(i)->widget()->objectName() : QStringLiteral("|"));
    return out;
}

TEST(KeyedRows, ARefreshKeepsTheRowsItStillShowsInTheNewOrder)
{
    QWidget host;
    auto *box = new QVBoxLayout(&host);
    box->addStretch(1);
    kit::KeyedRows rows(box);
    QStringList made;
    auto setKeys = [&](const QStringList &keys) {
        rows.setKeys(keys, [&made, keys](int i) {
            made << keys.at(i);
            auto *w = new QLabel(keys.at(i));
            w->setObjectName(keys.at(i));
            return w;
        });
        rows.finish();
    };
    setKeys({"a", "b", "c"});
    EXPECT_EQ(rowNames(box), (QStringList{"a", "b", "c", "|"}));
    QPointer<QWidget> a = host.findChild<QWidget *>("a"), b = host.findChild<QWidget *>("b"),
                      c = host.findChild<QWidget *>("c");
    made.clear();
    setKeys({"c", "a", "d"});
    EXPECT_EQ(made, QStringList{"d"});
    EXPECT_EQ(rowNames(box), (QStringList{"c", "a", "d", "|"}));
    EXPECT_EQ(host.findChild<QWidget *>("a"), a.data());
    EXPECT_EQ(host.findChild<QWidget *>("c"), c.data());
    EXPECT_EQ(host.findChild<QWidget *>("b"), nullptr); // out of the host at once, freed later
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    made.clear();
    setKeys({"c", "a", "d"});
    EXPECT_TRUE(made.isEmpty());
}

TEST(KeyedRows, SlowRowsArriveOnLaterTurnsInOrder)
{
    QWidget host;
    auto *box = new QVBoxLayout(&host);
    box->addStretch(1);
    kit::KeyedRows rows(box);
    const QStringList keys{"a", "b", "c"};
    rows.setKeys(keys, [keys](int i) {
        QTest::qSleep(12); // longer than a slice
        auto *w = new QLabel(keys.at(i));
        w->setObjectName(keys.at(i));
        return w;
    });
    EXPECT_EQ(rowNames(box), (QStringList{"a", "|"}));
    EXPECT_TRUE(rows.pending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rows.pending(); }));
    EXPECT_EQ(rowNames(box), (QStringList{"a", "b", "c", "|"}));
}

TEST(ElideLabel, ShowsTheWholeTextElidedAtEveryWidthAndFont)
{
    ElideLabel l(QStringLiteral("A name long enough to be cut at the narrower widths"));
    l.show();
    for (const QFont &f : {vFont(11), vFont(15, QFont::Bold)}) {
        l.setFont(f);
        for (int w : {300, 60, 200, 5, 400}) {
            l.resize(w, 24);
            EXPECT_EQ(l.text(), l.fontMetrics().elidedText(l.fullText(), Qt::ElideRight, w)) << w;
        }
    }
    l.setFullText(QStringLiteral("Short"));
    EXPECT_EQ(l.text(), "Short");
    l.resize(l.fontMetrics().horizontalAdvance(QStringLiteral("Another name")), 24);
    l.setFullText(QStringLiteral("Another name, long enough to be cut at this width"));
    EXPECT_EQ(l.text(), l.fontMetrics().elidedText(l.fullText(), Qt::ElideRight, l.width()));
    EXPECT_NE(l.text(), l.fullText());
}

// A painted list shows a hand over its rows and an arrow between them, unless it keeps a pointer
// of its own (a board's open hand), which moving over the rows leaves as it is.
TEST(PaintedList, ThePointerIsAHandOverRowsUnlessTheListKeepsItsOwn)
{
    for (const auto pointer : {PaintedList::Pointer::handOverRows, PaintedList::Pointer::own}) {
        PaintedList list(nullptr, pointer);
        QStringListModel model({QStringLiteral("a"), QStringLiteral("b")});
        list.setModel(&model);
        list.viewport()->setCursor(Qt::OpenHandCursor);
        list.resize(200, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        const QPoint onRow = list.visualRect(model.index(0)).center();
        const QPoint below(10, 290);
        ASSERT_FALSE(list.indexAt(below).isValid());
        const bool own = pointer == PaintedList::Pointer::own;
        QTest::mouseMove(list.viewport(), onRow);
        EXPECT_EQ(list.viewport()->cursor().shape(), own ? Qt::OpenHandCursor : Qt::PointingHandCursor);
        QTest::mouseMove(list.viewport(), below);
        EXPECT_EQ(list.viewport()->cursor().shape(), own ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
}

} // namespace
} // namespace vexo
