// Undo and redo in the main window (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z), the "*"
// in the title, and the question before unsaved edits are dropped by a close
// or a Load.

#include <QTest>

#include "app/application_forms.h"
#include "editor_fixture.h"

using namespace morvane;
using namespace morvane::test;

namespace {

// The title is this caption, with "*" appended while the store has unsaved edits.
const QString Caption = QString::fromLatin1(MainWindowCaption);

// Ranges out of block order and an Extra, so that a Save rewrites the files.
StaticsBuilder Messy() {
    StaticsBuilder statics;
    // The block after HomeBlock is added first, so the ranges are out of block order.
    statics.Block(HomeBlock + 1, {Item(7, 1, 1)});
    statics.Block(HomeBlock, {Item(1, 0, 0), Item(2, 1, 2, -3, 9), Item(3, 7, 7, 127, 65535)});
    statics.Entry(HomeBlock, 7, 21, 0xABCD);
    return statics;
}

// An editor shown and active, so that its shortcuts reach it.
void Show(Editor& editor) {
    editor.Form->show();
    // Key clicks sent to the form reach its shortcuts only while the window is active.
    QApplication::setActiveWindow(editor.Form.get());
    QVERIFY(QTest::qWaitForWindowActive(editor.Form.get()));
    // These tests have no art files: no preview, so no art errors in the log.
    editor.Form->CheckBox1->setChecked(false);
}

// Patches the home block with every item marked.
void RemoveAllAtHome(Editor& editor) {
    // The search has to come first so that the grid lists the home block's items for the two
    // clicks that follow.
    editor.SearchAt("1496", "1613");
    editor.Form->Button14->click();
    editor.Form->Button1->click();
}

void Keys(Editor& editor, int key, Qt::KeyboardModifiers modifiers) {
    // Callers pass an int, such as the result of the conditional in the redo loop, so it is cast
    // back to Qt::Key.
    QTest::keyClick(editor.Form.get(), static_cast<Qt::Key>(key), modifiers);
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ApplyClassicLook(); }

    void undonePatchSavesWhatASaveWithoutItWould() {
        Editor editor;
        Show(editor);
        const StaticsBuilder statics = Messy();
        // Messy data makes a Save rewrite the files. Because of that, the byte comparison at the
        // end shows that the undone patch left nothing behind.
        editor.Load(statics);
        QCOMPARE(editor.Form->windowTitle(), Caption);
        RemoveAllAtHome(editor);
        QCOMPARE(editor.Form->windowTitle(), Caption + "*");
        // After the patch the home block is empty, so the grid is hidden.
        QVERIFY(editor.Form->StringGrid1->isHidden());

        // Ctrl+Z reaches the window from the status log as well.
        qsizetype before = editor.Log().size();
        editor.Form->Memo1->setFocus();
        // The key goes to the memo, not the form, to show that the shortcut still reaches the
        // window when the log has focus.
        QTest::keyClick(editor.Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QStringList lines = editor.LogSince(before);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QString("Undone: Patch block 95945 (3 items)"));
        QCOMPARE(lines.last(), QString("3 Items found"));
        QCOMPARE(editor.Form->windowTitle(), Caption);
        // The grid has one row more than the three items listed.
        QCOMPARE(editor.Form->StringGrid1->RowCount(), 4);
        QCOMPARE(editor.Marks(), QStringList(3, "NO"));

        // Both redo keys, each after an undo.
        for (const auto modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                     Qt::ControlModifier | Qt::ShiftModifier}) {
            // With Shift the key is Z (Ctrl+Shift+Z); without it the key is Y (Ctrl+Y).
            const int key = modifiers & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
            before = editor.Log().size();
            Keys(editor, key, modifiers);
            lines = editor.LogSince(before);
            QVERIFY(!lines.isEmpty());
            QCOMPARE(lines.first(), QString("Redone: Patch block 95945 (3 items)"));
            QCOMPARE(editor.Form->Store().RecordCount(HomeBlock), 0u);
            QCOMPARE(editor.Form->windowTitle(), Caption + "*");
            // Each redo is undone again, so every pass of the loop starts with the three items
            // back.
            Keys(editor, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(editor.Form->Store().RecordCount(HomeBlock), 3u);
        }
        before = editor.Log().size();
        // Everything is undone by now, so one more Ctrl+Z finds nothing on the undo stack.
        Keys(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.LogSince(before), QStringList{"Nothing to undo"});

        editor.Form->Button21->click();
        QVERIFY2(editor.Messages.Errors.isEmpty(), qPrintable(editor.Messages.Errors.join(";")));
        // A store built from the same builder and never edited is saved to separate files. The
        // saved pair must match those bytes.
        StaticsStore original = statics.Store();
        original.Save(editor.Dir.File("compact.idx"), editor.Dir.File("compact.mul"));
        QCOMPARE(ReadBytes(editor.IndexPath()), ReadBytes(editor.Dir.File("compact.idx")));
        QCOMPARE(ReadBytes(editor.DataPath()), ReadBytes(editor.Dir.File("compact.mul")));
    }

    // The columns give the scripted answer, whether close() succeeds and whether the files get
    // written.
    void closeWithUnsavedEditsAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Cancel") << int(SaveAnswer::Cancel) << false << false;
        QTest::newRow("Discard") << int(SaveAnswer::Discard) << true << false;
        QTest::newRow("Save") << int(SaveAnswer::Save) << true << true;
    }

    void closeWithUnsavedEditsAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        Editor editor;
        Show(editor);
        const StaticsBuilder statics = Messy();
        editor.Load(statics);
        // Closing an unchanged store asks nothing.
        QVERIFY(editor.Form->close());
        QVERIFY(editor.Messages.Questions.isEmpty());
        Show(editor);

        RemoveAllAtHome(editor);
        // This sets the scripted answer to the save question that the close raises.
        editor.Messages.Answer = static_cast<SaveAnswer>(answer);
        QCOMPARE(editor.Form->close(), closes);
        QCOMPARE(editor.Messages.Questions,
                 QStringList{QString("Save changes to %1 and %2?")
                                 .arg(QString::fromStdString(editor.IndexPath()),
                                      QString::fromStdString(editor.DataPath()))});
        QCOMPARE(editor.Form->isVisible(), !closes);
        // Only Save clears the modified flag. Cancel and Discard leave it set.
        QCOMPARE(editor.Form->Store().IsModified(), !saved);
        // The edit stays in memory either way.
        QCOMPARE(editor.Form->Store().RecordCount(HomeBlock), 0u);
        // The data file on disk still holds the original bytes unless the answer was Save.
        QCOMPARE(ReadBytes(editor.DataPath()) == Bytes(statics.Data), !saved);
    }

    void closeWhoseSaveFailsStaysOpen() {
        Editor editor;
        Show(editor);
        editor.Load(Messy());
        RemoveAllAtHome(editor);
        // The setting now points at a file in a directory that doesn't exist, so the Save chosen
        // below fails.
        editor.Daten.WriteString("Files", "OStatics0", editor.Dir.File("missing/Statics0.mul"));
        editor.Messages.Answer = SaveAnswer::Save;
        // A failed save stops the close, shows one error and keeps the edit marked as unsaved.
        QVERIFY(!editor.Form->close());
        QVERIFY(editor.Form->isVisible());
        QCOMPARE(editor.Messages.Errors.size(), 1);
        QVERIFY(editor.Form->Store().IsModified());
    }

    void loadWithUnsavedEditsAsks() {
        Editor editor;
        editor.Load(Messy());
        RemoveAllAtHome(editor);
        editor.Form->Button20->click(); // answered Cancel
        QCOMPARE(editor.Messages.Questions.size(), 1);
        QCOMPARE(editor.Form->Store().RecordCount(HomeBlock), 0u); // nothing was loaded
        // Cancel also keeps the undo history of the patch.
        QVERIFY(editor.Form->Store().CanUndo());

        // With Discard the Load goes ahead and reads the files again. That brings back the three
        // items and clears both the modified flag and the "*".
        editor.Messages.Answer = SaveAnswer::Discard;
        editor.Form->Button20->click();
        QCOMPARE(editor.Messages.Questions.size(), 2);
        QCOMPARE(editor.Form->Store().RecordCount(HomeBlock), 3u); // the files were loaded
        QVERIFY(!editor.Form->Store().IsModified());
        QCOMPARE(editor.Form->windowTitle(), Caption);
    }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
