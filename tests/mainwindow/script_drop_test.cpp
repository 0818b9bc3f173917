// Scripts dropped on the main window, offscreen: only .scp and .wsc files are
// taken; a good script is imported with a status line, a bad one is refused
// with its errors in the error box and nothing changed.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "editor_fixture.h"

using namespace morvane;
using namespace morvane::test;

namespace {

// Sends a drag entering the window and, when it is taken, the drop; returns
// whether the window took the drag.
bool Drop(TForm1& form, const QList<QUrl>& urls) {
    // Both events hold a pointer to this stack object, so it has to outlive both sendEvent calls
    // below.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    // sendEvent returns only after the window has handled the event, so isAccepted here is the
    // window's answer to the drag. A refused drag never gets a drop, as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    return drop.isAccepted();
}

} // namespace

class ScriptDropTest : public QObject {
    Q_OBJECT
private slots:
    void goodScriptsAreImported() {
        Editor editor;
        // One item is already in the home block, so the import adds to existing records rather
        // than filling an empty block.
        editor.Load(StaticsBuilder().Block(HomeBlock, {Item(6, 0, 0)}));
        const std::string wsc = editor.Dir.File("drop.WSC");
        // The upper-case extension and CRLF line endings show that the extension test ignores case
        // and that CRLF lines are read.
        WriteText(wsc, "SECTION WORLDITEM 1\r\n{\r\nID 7\r\nX 1497\r\nY 1610\r\nZ -5\r\n"
                       "COLOR 0x481\r\n}\r\nSECTION WORLDITEM 2\r\n{\r\nID 8\r\nX 1496\r\n"
                       "Y 1608\r\n}\r\n");
        // Only the log lines written after this count are checked, so lines from the Load are left
        // out.
        const qsizetype before = editor.Log().size();
        QVERIFY(Drop(*editor.Form, {QUrl::fromLocalFile(QString::fromStdString(wsc))}));
        const QStringList lines = editor.LogSince(before);
        QVERIFY(!lines.isEmpty());
        // The two WORLDITEM sections give the count of 2. The type in brackets comes from the
        // extension.
        QCOMPARE(lines.first(), QString("Imported 2 items from drop.WSC (WSC)"));
        // The position is listed again.
        QCOMPARE(lines.last(), QString("3 Items found"));
        // The existing item stays first and the imported ones follow in file order, each with only
        // the fields its section set.
        QCOMPARE(Records(editor.Form->Store(), HomeBlock),
                 (std::vector<StaticRecord>{Item(6, 0, 0), Item(7, 1, 2, -5, 0x481), Item(8)}));
        QVERIFY(editor.Messages.Errors.isEmpty());

        // One step to undo.
        QCOMPARE(editor.Form->Store().UndoText(), std::string("Import drop.WSC (2 items)"));
        // A single undo takes out both imported items, because the import is one step.
        editor.Form->UndoEdit();
        QCOMPARE(Records(editor.Form->Store(), HomeBlock),
                 (std::vector<StaticRecord>{Item(6, 0, 0)}));
    }

    void badScriptsChangeNothing() {
        Editor editor;
        const StaticsBuilder statics = StaticsBuilder().Block(HomeBlock, {Item(6, 0, 0)});
        editor.Load(statics);
        const std::string scp = editor.Dir.File("bad.scp");
        WriteText(scp, "[WORLDITEM 01]\nP=1,1\n[WORLDITEM i_door]\nP=2,2\n[WORLDITEM 02]\n"
                       "P=9000,1\n");
        const qsizetype before = editor.Log().size();
        QVERIFY(Drop(*editor.Form, {QUrl::fromLocalFile(QString::fromStdString(scp))}));
        // The same sentence goes to the status log and opens the error box. The detail lines
        // follow in the box only.
        const QString refused = "Import of bad.scp refused: 2 errors; nothing was changed";
        QCOMPARE(editor.LogSince(before), QStringList{refused});
        QCOMPARE(editor.Messages.Errors.size(), 1);
        const QStringList box = editor.Messages.Errors.first().split('\n');
        QCOMPARE(box.first(), refused);
        QVERIFY(box.contains("bad.scp:3: item graphic \"i_door\" is a name, not a number; names "
                             "cannot be resolved"));
        QVERIFY(box.contains("bad.scp:5: item at X 9000, Y 1 lies outside the map (X 0 to 6143, "
                             "Y 0 to 4095)"));
        // The data and index images must equal the builder's bytes exactly, so a refused import
        // leaves even the byte layout alone.
        QVERIFY(std::ranges::equal(editor.Form->Store().DataImage(), statics.Data));
        QVERIFY(std::ranges::equal(editor.Form->Store().IndexImage(), statics.Index));
    }

    void otherFilesAndNoStatics() {
        Editor editor;
        const std::string text = editor.Dir.File("notes.txt");
        WriteText(text, "[WORLDITEM 01]\nP=1,1\n");
        // The text is a valid script, so the refusal rests on the .txt extension alone.
        QVERIFY(!Drop(*editor.Form, {QUrl::fromLocalFile(QString::fromStdString(text))}));
        // A remote URL is refused even though its name ends in .scp.
        QVERIFY(!Drop(*editor.Form, {QUrl("https://example.com/a.scp")}));

        const std::string scp = editor.Dir.File("early.scp");
        WriteText(scp, "[WORLDITEM 01]\nP=1,1\n");
        const qsizetype before = editor.Log().size();
        // With no statics loaded the drag is still taken, but the drop only writes a log line and
        // opens no error box.
        QVERIFY(Drop(*editor.Form, {QUrl::fromLocalFile(QString::fromStdString(scp))}));
        QCOMPARE(editor.LogSince(before),
                 QStringList{"Nothing loaded yet: early.scp not imported"});
        QVERIFY(editor.Messages.Errors.isEmpty());
    }
};

QTEST_MAIN(ScriptDropTest)
#include "script_drop_test.moc"
