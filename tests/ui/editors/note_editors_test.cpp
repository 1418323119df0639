/*
 * Drives the note editor, the note viewer, quick capture and the attachments panel with simulated
 * clicks and keys, then checks both the widgets and what reached the database. The fixture gives a
 * test a visible host window and one slot for a running dialog: the test puts the dialog's
 * coroutine in m_task, finds the widget with shown, acts on it, waits with closed and reads the
 * table back with allNotes. The attachments tests put a panel straight into the window instead and
 * replace its file picker and URL opener with lambdas. The icon test at the end needs neither
 * store nor window.
 */
#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "support/test_env.h"
#include "ui/editors/attachments_panel.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/note_viewer.h"
#include "ui/editors/quick_capture.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/screen_test.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <optional>

using namespace vexo;

// A test may end with its dialog still open: the window then takes the dialog down in TearDown,
// while m_task lives on until the fixture itself is destroyed.
class NoteEditorsTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        // The base is set up first and taken down last, so the widgets exist only while the store
        // fixture around them is up.
        StoreTest::SetUp();
        installVexoTheme();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 760);
        m_window->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends events to
        // a window that never appeared. TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Saving an image or opening a file for writing does not create folders, so picture and
        // the attachments test need this one to exist. mkpath also succeeds when the folder is
        // already there.
        QDir().mkpath(dataDir());
    }
    void TearDown() override
    {
        // Deleting the window deletes its child widgets too, including a dialog that a test left
        // open.
        m_window.reset();
        StoreTest::TearDown();
    }
    // Runs the event loop until a child of type D exists and is visible, since a dialog's
    // coroutine may show it later than the call that started it. A timeout is recorded as a
    // non-fatal failure and the last lookup is returned, which can be null or a hidden widget, so
    // a test that cannot go on without the dialog asserts on the pointer.
    template <typename D>
    D *shown()
    {
        D *d = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            d = m_window->findChild<D *>();
            return d && d->isVisible();
        }));
        return d;
    }
    // Waits for the coroutine in m_task to finish rather than for the widget to vanish, so work
    // the coroutine awaits before it ends is done too. The optional is dereferenced unchecked: a
    // dialog must have been started before.
    bool closed()
    {
        return QTest::qWaitFor([&] { return m_task->isReady(); });
    }
    // Reads the table with SQL instead of asking the dialog, so the checks see what was really
    // stored. Ordering by id fixes which note first() and notes[0] mean; first() needs at least
    // one row.
    QList<Note> allNotes()
    {
        return sql([](Sql &s) {
            QList<Note> out;
            for (const Row &r : s.query(QStringLiteral("SELECT * FROM notes ORDER BY id")))
                out << Note::fromRow(r);
            return out;
        });
    }
    // Writes a real 40 by 30 image, so that code which decodes the file has something to load. No
    // format is passed to save, so the suffix of the name picks it.
    QString picture(const QString &name)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        const QString path = QDir(dataDir()).filePath(name);
        img.save(path);
        return path;
    }

    std::unique_ptr<QWidget> m_window;
    // Holds the coroutine of the dialog opened last. A new emplace destroys the old task first, so
    // the tests wait for closed() before they open another dialog.
    std::optional<QCoro::Task<>> m_task;
};

TEST_F(NoteEditorsTest, BlankNoteDoesNothingAndPicturesOnlySaveAsNote)
{
    // No note is passed, which makes this a new one: hence no Delete button and the label Add. The
    // 5 is the project the saved note must belong to.
    m_task.emplace(showNoteDialog(m_window.get(), std::nullopt, 5));
    NoteDialog *dlg = shown<NoteDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add"));
    QTest::keyClicks(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), QStringLiteral("   "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // Nothing signals that a save did not happen, so the loop gets 100 ms in which a wrong save or
    // close would show.
    QTest::qWait(100);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(allNotes().isEmpty());

    // A picture from the clipboard, then one file that exists and one that does not.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(img);
    dlg->pasteImage();
    blockOn(
        dlg->attachFiles({picture(QStringLiteral("cat.png")), QDir(dataDir()).filePath(QStringLiteral("gone.png"))}));
    // Two of the three pictures remain, in the order they were added: the pasted one under a name
    // starting with paste_, then cat.png with a prefix before its own name. The missing gone.png
    // is left out without spoiling the rest. The assert also guards the indexing below.
    ASSERT_EQ(dlg->images().size(), 2);
    EXPECT_TRUE(QFileInfo(dlg->images()[0]).fileName().startsWith(QStringLiteral("paste_")));
    EXPECT_TRUE(dlg->images()[1].endsWith(QStringLiteral("_cat.png")));
    EXPECT_EQ(dlg->thumbnails().size(), 2);
    dlg->findChild<QToolButton *>(QStringLiteral("pin"))->click();
    // The tooltip names what the next press would do, so "Unpin" shows that the note is now
    // pinned.
    EXPECT_EQ(dlg->findChild<QToolButton *>(QStringLiteral("pin"))->toolTip(), QStringLiteral("Unpin"));
    dlg->findChild<QLineEdit *>(QStringLiteral("folder"))->setText(QStringLiteral("  Ideas "));
    EXPECT_TRUE(allNotes().isEmpty()); // nothing before Add
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    const QList<Note> notes = allNotes();
    ASSERT_EQ(notes.size(), 1);
    // The text field still holds only the three spaces typed earlier. With pictures attached such
    // a note is no longer refused, and it is stored with the text "Note" in place of the blanks.
    EXPECT_EQ(notes[0].text, QStringLiteral("Note"));
    EXPECT_EQ(notes[0].projectId, 5);
    EXPECT_TRUE(notes[0].pinned);
    // Typed as "  Ideas " above: the folder is trimmed on the way to the store.
    EXPECT_EQ(notes[0].folder, QStringLiteral("Ideas"));
    EXPECT_EQ(notes[0].images.size(), 2);
}

TEST_F(NoteEditorsTest, NoClipboardPictureSaysSo)
{
    // The clipboard is shared by the whole process and another test here leaves a picture on it.
    // Setting text replaces that, so the result does not depend on the order of the tests.
    QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
    m_task.emplace(showNoteDialog(m_window.get()));
    NoteDialog *dlg = shown<NoteDialog>();
    ASSERT_NE(dlg, nullptr);
    dlg->pasteImage();
    // Looked up without a wait: the message must already be there when pasteImage returns.
    auto *snack = dlg->findChild<QLabel *>(QStringLiteral("vexoSnack"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("No image on the clipboard"));
    EXPECT_TRUE(dlg->images().isEmpty());
}

TEST_F(NoteEditorsTest, ChecklistButtonAndEditingAndDelete)
{
    Note n;
    n.text = QStringLiteral("Shopping");
    // Keeping the returned id in n ties the note handed to the dialog to the stored row, so that
    // saving changes this row.
    n.id = blockOn(ops::saveNote(store(), n));
    m_task.emplace(showNoteDialog(m_window.get(), n));
    NoteDialog *dlg = shown<NoteDialog>();
    ASSERT_NE(dlg, nullptr);
    // Adds a line with an empty box and leaves the cursor behind it: "Shopping" becomes
    // "Shopping\n[] ", and the typed "milk" completes the item.
    dlg->insertChecklist();
    QTest::keyClicks(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), QStringLiteral("milk"));
    EXPECT_EQ(dlg->findChild<QTextEdit *>(QStringLiteral("noteText"))->toPlainText(),
              QStringLiteral("Shopping\n[] milk"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_EQ(allNotes().first().text, QStringLiteral("Shopping\n[] milk"));

    // The note is read again because n still has the text from before the edit.
    m_task.emplace(showNoteDialog(m_window.get(), allNotes().first()));
    dlg = shown<NoteDialog>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    // Delete acts on the first press: the test answers no question before it waits for the close.
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_TRUE(allNotes().isEmpty());
}

// Typing is never dropped by a close: the cross, Escape and a click beside the card ask first;
// an untouched note closes at once.
TEST_F(NoteEditorsTest, ClosingAnEditedNoteAsksAndAnUntouchedOneClosesAtOnce)
{
    Note n;
    n.text = QStringLiteral("Packing");
    n.id = blockOn(ops::saveNote(store(), n));
    // Waits for the box that asks about unsaved changes. The result of the wait is dropped, so
    // callers assert on the pointer, which is null when no such box was ever made.
    auto question = [&] {
        VexoModal *q = nullptr;
        QTest::qWaitFor([&] {
            q = m_window->findChild<VexoModal *>(QStringLiteral("saveChangesDialog"));
            return q && q->isVisible();
        });
        return q;
    };
    // An ASSERT macro returns from the function it stands in, so it needs a lambda that returns
    // void, and a failure here leaves the lambda but not the test. Waiting until the box is gone
    // keeps the next question() from finding the old one, as both have the same object name.
    auto press = [](VexoModal *q, const QString &label) { ASSERT_TRUE(vexo::test::pressAndWaitGone(q, label)); };

    m_task.emplace(showNoteDialog(m_window.get(), n));
    NoteDialog *dlg = shown<NoteDialog>();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->findChild<QToolButton *>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(closed());

    m_task.emplace(showNoteDialog(m_window.get(), n));
    dlg = shown<NoteDialog>();
    QTest::keyClick(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), Qt::Key_Return);
    QTest::keyClicks(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), QStringLiteral("socks"));
    QTest::keyClick(dlg, Qt::Key_Escape);
    VexoModal *q = question();
    ASSERT_NE(q, nullptr);
    press(q, QStringLiteral("Cancel"));
    // Cancel must lead back to the editor, so the task still has to be running after a short spell
    // of the event loop. The same dialog is then used for the click beside the card.
    QTest::qWait(50);
    EXPECT_FALSE(m_task->isReady());
    QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(4, 4)); // beside the card
    q = question();
    ASSERT_NE(q, nullptr);
    press(q, QStringLiteral("Don't save"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(allNotes().first().text, QStringLiteral("Packing"));

    // n can be used again as it is: the edit before was discarded, so the stored row still reads
    // "Packing".
    m_task.emplace(showNoteDialog(m_window.get(), n));
    dlg = shown<NoteDialog>();
    // The cursor starts behind the existing text, so Return and "socks" make "Packing\nsocks".
    // Typing at the front would give another result in the final check.
    QTest::keyClick(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), Qt::Key_Return);
    QTest::keyClicks(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), QStringLiteral("socks"));
    QTest::mouseClick(dlg->findChild<QToolButton *>(QStringLiteral("close")), Qt::LeftButton);
    q = question();
    ASSERT_NE(q, nullptr);
    press(q, QStringLiteral("Save"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(allNotes().first().text, QStringLiteral("Packing\nsocks"));

    // A new note with words in it asks too; one left empty does not.
    m_task.emplace(showNoteDialog(m_window.get()));
    dlg = shown<NoteDialog>();
    QTest::keyClicks(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), QStringLiteral("Idea"));
    QTest::mouseClick(dlg->findChild<QToolButton *>(QStringLiteral("close")), Qt::LeftButton);
    q = question();
    ASSERT_NE(q, nullptr);
    press(q, QStringLiteral("Don't save"));
    ASSERT_TRUE(closed());
    m_task.emplace(showNoteDialog(m_window.get()));
    dlg = shown<NoteDialog>();
    // Blanks alone do not count as words to lose, so this close must end the task with no box to
    // answer.
    QTest::keyClicks(dlg->findChild<QTextEdit *>(QStringLiteral("noteText")), QStringLiteral("   "));
    QTest::mouseClick(dlg->findChild<QToolButton *>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    // Only the "Packing" note is left: neither "Idea" nor the blanks became a row.
    EXPECT_EQ(allNotes().size(), 1);
}

TEST_F(NoteEditorsTest, ViewerTicksInPlaceKeepingThePrefix)
{
    Note n;
    // One line of each kind, counted from 0: a title, an indented open item with a bullet, an item
    // ticked with a capital X, and a plain bullet that is no checklist item. checklistRow takes
    // these line numbers, so 1 is the passport and 2 the tickets.
    n.text = QStringLiteral("# Trip\n  - [ ] passport\n[X] tickets\n- bullet");
    n.images = {picture(QStringLiteral("a.png")), QDir(dataDir()).filePath(QStringLiteral("missing.png"))};
    n.id = blockOn(ops::saveNote(store(), n));
    m_task.emplace(showNoteViewer(m_window.get(), n));
    NoteViewer *v = shown<NoteViewer>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->findChild<QLabel *>(QStringLiteral("noteTitle"))->text(), QStringLiteral("# Trip"));
    EXPECT_EQ(v->thumbnails().size(), 1); // the missing file is left out
    ASSERT_NE(v->checklistRow(2), nullptr);
    EXPECT_TRUE(v->checklistRow(2)->property("ticked").toBool());
    QWidget *row = v->checklistRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->property("ticked").toBool());
    QTest::mouseClick(row, Qt::LeftButton);
    // The tick reaches the database some time after the click, so the test polls the table instead
    // of reading it once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNotes().first().text.contains(QStringLiteral("[x] passport")); }));
    // Only the mark between the brackets of the clicked line changes. The indent, the "- " and the
    // capital X on the other line stay as they were written.
    EXPECT_EQ(allNotes().first().text, QStringLiteral("# Trip\n  - [x] passport\n[X] tickets\n- bullet"));
    // The rows are fetched again by number rather than through the row pointer, so the check does
    // not rely on that widget outliving the tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->checklistRow(2) && v->checklistRow(1)->property("ticked").toBool(); }));
    QTest::mouseClick(v->checklistRow(2), Qt::LeftButton);
    // Unticking writes empty brackets without a space: "[X] tickets" becomes "[] tickets".
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->note().text.contains(QStringLiteral("[] tickets")); }));
    EXPECT_EQ(allNotes().first().text, v->note().text);

    // Edit closes the viewer and opens the editor on the note as it is now.
    QTest::mouseClick(v->editButton(), Qt::LeftButton);
    NoteDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dlg = m_window->findChild<NoteDialog *>();
        return dlg && dlg->isVisible();
    }));
    EXPECT_EQ(dlg->findChild<QTextEdit *>(QStringLiteral("noteText"))->toPlainText(),
              QStringLiteral("# Trip\n  - [x] passport\n[] tickets\n- bullet"));
    // The editor was opened from the viewer, not by a new emplace, so m_task is still the one
    // started for the viewer.
    dlg->reject();
    ASSERT_TRUE(closed());
}

TEST_F(NoteEditorsTest, QuickCaptureSavesOnceTrimmedAndIgnoresBlanks)
{
    m_task.emplace(showQuickCapture(m_window.get()));
    auto *dlg = shown<QuickCaptureDialog>();
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->field(), QStringLiteral("   "));
    QTest::keyClick(dlg->field(), Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_TRUE(dlg->isVisible());
    // A blank Return must not even begin a save, or the box would be left busy and could turn down
    // the real one.
    EXPECT_FALSE(dlg->isBusy());
    EXPECT_TRUE(allNotes().isEmpty());
    // Set as a whole because a typed Return would submit the box instead of starting a new line.
    dlg->field()->setPlainText(QStringLiteral("\n\n  buy stamps\nand envelopes  \n\n"));
    QTest::keyClick(dlg->field(), Qt::Key_Return);
    // Follows the first Return with no wait between them, as a double press would. Just one note
    // may come of it.
    QTest::keyClick(dlg->field(), Qt::Key_Return);
    ASSERT_TRUE(closed());
    const QList<Note> notes = allNotes();
    ASSERT_EQ(notes.size(), 1);
    // Blank lines and spaces go from both ends only; the line break between "stamps" and "and"
    // stays.
    EXPECT_EQ(notes[0].text, QStringLiteral("buy stamps\nand envelopes"));
    EXPECT_FALSE(notes[0].projectId.has_value());

    m_task.emplace(showQuickCapture(m_window.get()));
    dlg = shown<QuickCaptureDialog>();
    ASSERT_NE(dlg, nullptr);
    dlg->field()->setPlainText(QStringLiteral("dropped"));
    QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(10, dlg->height() - 10)); // the barrier
    ASSERT_TRUE(closed());
    // Still the one note about stamps. Unlike the note editor, quick capture lets typed words go
    // without asking.
    EXPECT_EQ(allNotes().size(), 1);
}

TEST_F(NoteEditorsTest, AttachmentsAddOpenAndRemoveAfterAsking)
{
    // The window owns the panel as its parent and frees it in TearDown. The type and the 9 name
    // the record whose files it shows.
    auto *panel =
        new AttachmentsPanel(QStringLiteral("fin_entry"), 9, QStringLiteral("Receipts & files"), m_window.get());
    // The picker lambda below captures this by reference, so changing it later changes what the
    // next pick returns.
    QString picked = QDir(dataDir()).filePath(QStringLiteral("Invoice.PDF"));
    {
        // The inner block closes the file, which flushes it to disk before the panel gets to copy
        // it.
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pdf");
    }
    int picks = 0;
    std::optional<QCoro::Task<>> pressedWhileBusy;
    // Stands in for the file dialog. On its first call it starts another add from inside the
    // running one and stores that task, so the test can wait for it afterwards.
    panel->pickFile = [&](QWidget *) {
        // A second press while the first add is still under way (its picker is open).
        if (++picks == 1)
            pressedWhileBusy.emplace(panel->add());
        return picked;
    };
    QList<QUrl> opened;
    // Records the address and reports success, so no outside program is started.
    panel->openUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->loads() == 1; }));
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Receipts & files"));
    EXPECT_NE(panel->findChild<QLabel *>(QStringLiteral("noFiles")), nullptr);

    // The same file twice: two copies, two rows; a press while busy does nothing.
    fixClock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    blockOn(panel->add());
    ASSERT_TRUE(pressedWhileBusy.has_value());
    blockOn(std::move(*pressedWhileBusy));
    // The picker ran once for two calls of add, so the nested one gave up before asking for a
    // file.
    EXPECT_EQ(picks, 1);
    blockOn(panel->add());
    ASSERT_EQ(panel->rows().size(), 2);
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Receipts & files (2)"));
    const QString a = panel->rows()[0].value(QStringLiteral("path")).toString();
    const QString b = panel->rows()[1].value(QStringLiteral("path")).toString();
    // Both adds ran with the clock fixed at the same moment and from the same source, so neither
    // the time nor the name alone can keep the two copies apart.
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(panel->addButton()->isEnabled());

    // Cancelling the picker changes nothing.
    picked.clear();
    // The picker now returns an empty path, which is how it reports that nothing was chosen. The
    // button must be usable again afterwards.
    blockOn(panel->add());
    EXPECT_EQ(panel->rows().size(), 2);
    EXPECT_TRUE(panel->addButton()->isEnabled());

    panel->open(a);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(a));

    // Removing asks first; Cancel keeps the row, Remove drops it and leaves the file.
    auto removing = panel->remove(panel->rows()[0]);
    // The removal has been started but is not blocked on yet: it waits for an answer that the test
    // gives only below, so blocking first would never end.
    VexoModal *ask = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ask = panel->findChild<VexoModal *>(QStringLiteral("confirmDialog"));
        return ask && ask->isVisible();
    }));
    ask->reject();
    blockOn(std::move(removing));
    EXPECT_EQ(panel->rows().size(), 2);
    // The task variable is used again; the first removal has been run to its end by then.
    removing = panel->remove(panel->rows()[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ask = panel->findChild<VexoModal *>(QStringLiteral("confirmDialog"));
        return ask && ask->isVisible();
    }));
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    blockOn(std::move(removing));
    EXPECT_EQ(panel->rows().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}

// Many files are rows of one view: a tap on a row opens its file, one on its cross asks to remove it.
TEST_F(NoteEditorsTest, ManyAttachmentsArePaintedRowsThatOpenAndRemove)
{
    // Written straight to the store with paths to files that are never created: this test is about
    // rows and clicks, not about file contents.
    for (int i = 0; i < 120; ++i)
        blockOn(ops::addAttachment(store(), QStringLiteral("fin_entry"), 4, QStringLiteral("scan %1.pdf").arg(i),
                                   QStringLiteral("files/scan%1.pdf").arg(i)));
    auto *panel =
        new AttachmentsPanel(QStringLiteral("fin_entry"), 4, QStringLiteral("Receipts & files"), m_window.get());
    QList<QUrl> opened;
    panel->openUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->loads() == 1; }));
    ASSERT_EQ(panel->rows().size(), 120);
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Receipts & files (120)"));
    // With 120 rows, a limit of 20 child widgets shows that the rows are not widgets of their own.
    EXPECT_LE(panel->findChildren<QWidget *>().size(), 20);
    EXPECT_LE(panel->list()->height(), 8 * 28 + 4); // scrolls past eight rows

    QListView *list = panel->list();
    // visualRect answers in viewport coordinates, so the clicks go to the viewport and not to the
    // list itself. Scrolled-off rows would have no clickable spot, so a row near the top is used.
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third.center() - QPoint(40, 0));
    ASSERT_EQ(opened.size(), 1);
    // The stored paths are relative, such as files/scan2.pdf, so only the end is compared and a
    // folder may stand in front.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(panel->rows()[2].value(QStringLiteral("path")).toString()));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, panel->removeRect(2).center());
    VexoModal *ask = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ask = panel->findChild<VexoModal *>(QStringLiteral("confirmDialog"));
        return ask && ask->isVisible();
    }));
    // Read before confirming: after the removal, index 2 belongs to another attachment.
    const QString name = panel->rows()[2].value(QStringLiteral("name")).toString();
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 119; }));
    for (const QVariantMap &r : panel->rows())
        EXPECT_NE(r.value(QStringLiteral("name")).toString(), name);
    // The click on the cross must not count as a tap on the row as well, so the first opened file
    // stays the only one.
    EXPECT_EQ(opened.size(), 1);
}

// The part after the last dot decides, in either case: "a.b.xlsx" counts as xlsx and "scan.PDF" as
// pdf. A name without a dot is looked up whole, so "pdf" matches while "README" falls back to the
// general icon.
TEST(AttachmentIcons, ByExtension)
{
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("README")), QStringLiteral("insert_drive_file"));
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("scan.PDF")), QStringLiteral("picture_as_pdf"));
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("a.b.xlsx")), QStringLiteral("grid_on"));
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("deck.ppt")), QStringLiteral("slideshow"));
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("notes.md")), QStringLiteral("description"));
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("x.webp")), QStringLiteral("image"));
    EXPECT_EQ(AttachmentsPanel::iconFor(QStringLiteral("pdf")),
              QStringLiteral("picture_as_pdf")); // no dot: the whole name
}
