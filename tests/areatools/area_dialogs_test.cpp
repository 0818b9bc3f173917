// The "Area Cleaner" and "Area Export" dialogs, offscreen: settings restored
// and written through, fields normalised when left, Erase and Export on the store.

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "areatools/area_cleaner_dialog.h"
#include "areatools/area_export_dialog.h"
#include "mapdata/disk_steps.h"
#include "mapdata/file_error.h"
#include "support/recording_messages.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {

namespace {

using test::Item;
using Messages = test::RecordingMessages;

// Returns the Graphic of each record in the block, in store order, so a test can compare which
// items an erase or export left behind.
std::vector<uint16_t> Graphics(const StaticsStore& store, uint32_t block) {
    std::vector<uint16_t> graphics;
    for (size_t i = 0; i < store.RecordCount(block); ++i)
        graphics.push_back(store.Record(block, i).Graphic);
    return graphics;
}

// Block 1*512+2 holds cells X 8..15, Y 16..23.
constexpr uint32_t TestBlock = 1 * 512 + 2;

// Builds a store whose only items lie in TestBlock; the later cases place them at cells (10,20),
// (8,16) and (12,22), so the offsets are relative to the block's first cell X 8, Y 16.
StaticsStore TestStore() {
    return test::StaticsBuilder()
        .Block(TestBlock, {Item(0x0E3D, 2, 4, 5, 0x0481), Item(2, 0, 0), Item(3, 4, 6, -5)})
        .Store();
}

// Types into a field that has the focus, then leaves it with Tab.
void TypeAndLeave(QLineEdit* field, const QString& text) {
    // The field must really hold the focus, because the dialogs normalise and store a field only
    // when focus leaves it; QVERIFY returns from this helper early if it does not.
    field->setFocus();
    QVERIFY(field->hasFocus());
    // Selecting everything first makes the typed text replace the old contents instead of being
    // inserted next to them.
    field->selectAll();
    QTest::keyClicks(field, text);
    // Tab moves the focus to the next widget in the tab order, which is what sets off the field's
    // leave handling.
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace

// Each test builds its own temporary settings folder, settings object, store and message recorder,
// so no state carries from one test to the next.
class AreaDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the widget style and the font size for every test, so layout does not follow the
    // platform defaults; if the "Windows" style cannot be created the default style stays.
    void initTestCase() {
        if (QStyle* style = QStyleFactory::create("Windows"))
            QApplication::setStyle(style);
        QFont font = QApplication::font();
        font.setPointSize(8);
        QApplication::setFont(font);
    }

    // With no keys in the settings file, activation shows 0 in all four fields.
    void cleanerWithoutSettingsShowsZeros() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm5 form(store, daten, messages);
        QCOMPARE(form.windowTitle(), QString("Area Cleaner"));
        // Before activation Edit2 still holds its construction value; showing the dialog replaces
        // it with the stored or default value.
        QCOMPARE(form.Edit2->text(), QString("6144"));
        // Showing the dialog activates it, which is when the settings are read.
        form.show();
        for (QLineEdit* edit : {form.Edit1, form.Edit2, form.Edit3, form.Edit4})
            QCOMPARE(edit->text(), QString("0"));
        // The texts that changed were stored back.
        QCOMPARE(daten.ReadString("Custom", "XPos2", "missing"), std::string("0"));
        QCOMPARE(daten.ReadString("Custom", "YPos2", "missing"), std::string("0"));
        QVERIFY(messages.Errors.isEmpty());
    }

    // Restored texts are parsed as integers: "0x10" reads as 16, "12a" reads as 0, and "-5" and
    // "4095" stay as they are.
    void cleanerRestoresIntegersAndWritesEveryChange() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        daten.WriteString("Custom", "XPos1", "0x10");
        daten.WriteString("Custom", "XPos2", "-5");
        daten.WriteString("Custom", "YPos1", "12a");
        daten.WriteString("Custom", "YPos2", "4095");
        // A key in the "Export" section must not be read or changed by the cleaner, which works
        // only in "Custom".
        daten.WriteString("Export", "XPos1", "777"); // the other dialog's key
        StaticsStore store = TestStore();
        Messages messages;
        TForm5 form(store, daten, messages);
        form.show();
        // Waiting for activation makes sure the settings were read and that keyboard focus can
        // move between fields.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.Edit1->text(), QString("16"));
        QCOMPARE(form.Edit2->text(), QString("-5"));
        QCOMPARE(form.Edit3->text(), QString("0"));
        QCOMPARE(form.Edit4->text(), QString("4095"));

        form.Edit1->setFocus();
        form.Edit1->clear();
        QTest::keyClicks(form.Edit1, "12a");
        // Each keystroke is written through at once, so the raw, unparsed text is stored while the
        // field still has the focus.
        QCOMPARE(daten.ReadString("Custom", "XPos1", ""), std::string("12a"));
        QTest::keyClick(form.Edit1, Qt::Key_Tab);
        QVERIFY(form.Edit2->hasFocus());
        // Leaving the field parses it ("12a" gives 0) and writes the normalised text back over the
        // raw one.
        QCOMPARE(form.Edit1->text(), QString("0"));
        QCOMPARE(daten.ReadString("Custom", "XPos1", ""), std::string("0"));
        TypeAndLeave(form.Edit2, "-7");
        QCOMPARE(form.Edit2->text(), QString("-7"));
        QCOMPARE(daten.ReadString("Custom", "XPos2", ""), std::string("-7"));
        // The exporter's key with the same name is still untouched after the cleaner's writes.
        QCOMPARE(daten.ReadString("Export", "XPos1", ""), std::string("777"));

        // Tab order: the four fields, "Erase", "OK".
        QWidget* order[] = {form.Edit1, form.Edit2,   form.Edit3,
                            form.Edit4, form.Button2, form.Button3};
        form.Edit1->setFocus();
        // Starts at 1 because the focus is already on order[0]; each Tab from the current focus
        // widget must land on the next entry.
        for (size_t i = 1; i < std::size(order); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    // Bounds are inclusive and taken from the four fields at the moment of the click; each click
    // logs one line, even when nothing is erased.
    void cleanerErasesTheRectangle() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm5 form(store, daten, messages);
        QStringList log;
        // Every log line the dialog produces is collected, so the test can check both the text and
        // the number of lines.
        form.Log = [&log](const QString& line) { log << line; };
        form.show();
        struct {
            const char *x1, *x2, *y1, *y2;
            std::vector<uint16_t> left;
            const char* line;
        } cases[] = {
            // reversed: nothing
            {"100", "50", "0", "4095", {0x0E3D, 2, 3}, "X 100 to 50, Y 0 to 4095: 0 items"},
            // negative lower bound: nothing
            {"-8", "6143", "0", "4095", {0x0E3D, 2, 3}, "X -8 to 6143, Y 0 to 4095: 0 items"},
            // (10,20) and (12,22)
            {"10", "12", "20", "22", {2}, "X 10 to 12, Y 20 to 22: 2 items"},
            // "12x" reads as 0: reversed
            {"12", "12x", "0", "-1", {2}, "X 12 to 0, Y 0 to -1: 0 items"},
            // the whole map
            {"0", "6144", "0", "4096", {}, "X 0 to 6144, Y 0 to 4096: 1 items"},
        };
        // The cases run against one store, so each expects what earlier cases left: the third
        // removes (10,20) and (12,22), the fifth removes the last item, at (8,16).
        for (const auto& c : cases) {
            form.Edit1->setText(c.x1);
            form.Edit2->setText(c.x2);
            form.Edit3->setText(c.y1);
            form.Edit4->setText(c.y2);
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            // Graphics in the block after the click, in store order.
            QCOMPARE(Graphics(store, TestBlock), c.left);
            // The button must be usable again after each erase.
            QVERIFY(form.Button2->isEnabled());
            QCOMPARE(log.last(), QString("Clean Area %1 erased").arg(c.line));
        }
        // One line per click, including the clicks that erased nothing.
        QCOMPARE(log.size(), qsizetype(std::size(cases)));
        // Once the block is empty, its 12-byte entry in the index image, at offset TestBlock * 12,
        // must equal the entry built from two NoValue fields.
        QCOMPARE(test::EntryBytes(NoValue, NoValue),
                 std::vector<uint8_t>(store.IndexImage().begin() + TestBlock * 12,
                                      store.IndexImage().begin() + TestBlock * 12 + 12));
        QVERIFY(form.isVisible());
        // "OK" accepts the dialog and hides it.
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(messages.Errors.isEmpty());
    }

    // The settings path points into a folder that does not exist, so every write fails.
    void settingsWriteErrorsGoToTheErrorBox() {
        test::TempDir dir;
        TDaten daten(dir.File("no-such-folder"));
        StaticsStore store = TestStore();
        Messages messages;
        TForm5 cleaner(store, daten, messages);
        // Activation is called directly, without showing the dialog; its writes of missing keys
        // fail and are reported.
        cleaner.FormActivate();
        QVERIFY(!messages.Errors.isEmpty());
        QVERIFY(messages.Errors.first().startsWith("Unable to write to "));
        messages.Errors.clear();
        cleaner.Edit3->setText("42");
        // A single change gives exactly one error, and the field keeps the new text even though
        // storing it failed.
        QCOMPARE(messages.Errors.size(), 1);
        QCOMPARE(cleaner.Edit3->text(), QString("42"));

        // The exporter writes a check box as soon as it is toggled, and the failure again leaves
        // the widget's state as set.
        TForm6 exporter(store, daten, messages);
        messages.Errors.clear();
        exporter.CheckBox3->setChecked(true);
        QCOMPARE(messages.Errors.size(), 1);
        QVERIFY(exporter.CheckBox3->isChecked());
    }

    // Covers what first activation writes, that every control is written through, and that a
    // second dialog restores it all from the same settings.
    void exporterFirstActivationAndRoundTrip() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        {
            TForm6 form(store, daten, messages);
            QCOMPARE(form.windowTitle(), QString("Area Export"));
            // "Sphere" is the choice even before the dialog is shown.
            QVERIFY(form.RadioButton2->isChecked());
            QVERIFY(form.RadioButton3->isEnabled());
            form.show();
            QVERIFY(form.RadioButton2->isChecked());
            // A missing Format key is not written on activation.
            QCOMPARE(daten.ReadString("Export", "Format", "none"), std::string("none"));
            QVERIFY(form.CheckBox1->isChecked());
            QVERIFY(!form.CheckBox2->isChecked());
            QVERIFY(!form.CheckBox3->isChecked());
            QCOMPARE(form.Edit1->text(), QString());
            for (QLineEdit* edit : {form.Edit2, form.Edit3, form.Edit4, form.Edit5, form.Edit6,
                                    form.Edit7, form.Edit8})
                QCOMPARE(edit->text(), QString("0"));
            // EraseSection is written on activation, matching the check box that starts out
            // checked.
            QCOMPARE(daten.ReadString("Export", "EraseSection", ""), std::string("1"));

            // setText does not move the focus, so these texts are stored raw, without
            // normalisation.
            form.Edit1->setText(dir.File("area.scp").c_str());
            form.Edit2->setText("1496");
            form.Edit3->setText("-1");
            form.Edit4->setText("0x10");
            form.Edit5->setText("abc");
            form.Edit6->setText("5000");
            form.Edit7->setText("1000");
            form.Edit8->setText("-3");
            form.CheckBox1->setChecked(false);
            form.CheckBox2->setChecked(true);
            form.CheckBox3->setChecked(true);
            QTest::mouseClick(form.RadioButton3, Qt::LeftButton);
            // Clicking "UOX" stores Format as "1".
            QCOMPARE(daten.ReadString("Export", "Format", ""), std::string("1"));
            form.hide();
        }
        // Keys are not named after the widgets: Edit5's text is stored under YPos2.
        QCOMPARE(daten.ReadString("Export", "Edit5", "none"), std::string("none"));
        // Still the raw text, because the field was never left; it is parsed only when read back.
        QCOMPARE(daten.ReadString("Export", "YPos2", ""), std::string("abc"));
        QCOMPARE(daten.ReadString("Export", "NewCoordinates", ""), std::string("1"));
        // A fresh dialog on the same settings restores every control when it is shown.
        TForm6 again(store, daten, messages);
        again.show();
        QCOMPARE(again.Edit1->text(), QString::fromStdString(dir.File("area.scp")));
        QCOMPARE(again.Edit2->text(), QString("1496"));
        QCOMPARE(again.Edit3->text(), QString("-1"));
        // "0x10" parses as 16, and "abc" below parses as 0.
        QCOMPARE(again.Edit4->text(), QString("16"));
        QCOMPARE(again.Edit5->text(), QString("0"));
        QCOMPARE(again.Edit6->text(), QString("5000"));
        QCOMPARE(again.Edit7->text(), QString("1000"));
        QCOMPARE(again.Edit8->text(), QString("-3"));
        QVERIFY(!again.CheckBox1->isChecked());
        QVERIFY(again.CheckBox2->isChecked());
        QVERIFY(again.CheckBox3->isChecked());
        QVERIFY(again.RadioButton3->isChecked());
        QVERIFY(!again.RadioButton2->isChecked());
        // Back to "Sphere", and a stored number that is neither 0 nor 1 reads as "Sphere".
        again.RadioButton2->click();
        // "Sphere" stores Format as "0".
        QCOMPARE(daten.ReadString("Export", "Format", ""), std::string("0"));
        again.hide();
        // "UOX" is set while hidden, so the next show has to change the choice for the check to
        // prove anything.
        again.RadioButton3->setChecked(true);
        daten.WriteString("Export", "Format", "7");
        // Showing the dialog again re-reads Format, and "7" selects "Sphere".
        again.show();
        QVERIFY(again.RadioButton2->isChecked());
        QVERIFY(messages.Errors.isEmpty());
    }

    // Leaving a numeric field parses it and writes the result both to the field and to its key.
    void exporterNormalisesNumericFieldsWhenLeft() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm6 form(store, daten, messages);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        struct {
            QLineEdit* field;
            const char* key;
            const char* typed;
            const char* left;
        } cases[] = {
            {form.Edit2, "XPos1", "12a", "0"},
            {form.Edit3, "XPos2", "-5", "-5"},
            {form.Edit4, "YPos1", "$1F", "31"},
            {form.Edit5, "YPos2", "", "0"},
            {form.Edit6, "NewXPos", "+7", "7"},
            {form.Edit7, "NewYPos", "1.5", "0"},
            {form.Edit8, "NewZ", "-2147483648", "-2147483648"},
        };
        // Each case types into one field and tabs out; the text shown and the stored value must
        // both be the parsed result, as in "$1F" giving 31, "+7" giving 7 and "1.5" giving 0.
        for (const auto& c : cases) {
            TypeAndLeave(c.field, c.typed);
            QCOMPARE(c.field->text(), QString(c.left));
            // The "missing" default makes a key that was never written show up as a failure.
            QCOMPARE(daten.ReadString("Export", c.key, "missing"), std::string(c.left));
        }
        // The path field is text: leaving it keeps it as typed.
        TypeAndLeave(form.Edit1, "12a");
        // The filename field is neither parsed nor changed on leaving.
        QCOMPARE(form.Edit1->text(), QString("12a"));
        QCOMPARE(daten.ReadString("Export", "Filename", ""), std::string("12a"));
    }

    // Covers both formats, both line endings, the move to a new position, and erase after export.
    void exportWritesTheScriptAndErasesAfterIt() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm6 form(store, daten, messages);
        form.show();
        const std::string path = dir.File("cut.scp");
        // The old contents are there so the whole-file check shows the export replaces the file
        // rather than appending to it.
        test::WriteText(path, "an earlier export");
        form.Edit1->setText(path.c_str());
        // Cuts through the block: (10,20) and (12,22) are inside, (8,16) is not.
        form.Edit2->setText("10");
        form.Edit3->setText("12");
        form.Edit4->setText("20");
        form.Edit5->setText("22");
        // Moves the exported items: the area's lower corner (10,20) goes to (5000,1000), and Z is
        // offset by -256.
        form.CheckBox2->setChecked(true);
        form.Edit6->setText("5000");
        form.Edit7->setText("1000");
        form.Edit8->setText("-256");
        QStringList log;
        form.Log = [&log](const QString& line) { log << line; };
        // Only (10,20) and (12,22) lie inside X 10..12, Y 20..22.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        // First item: (10,20) minus the corner (10,20) plus (5000,1000) gives 5000,1000, and its
        // height 5 plus -256 gives -251; only that item has a COLOR line. The default line ending
        // is CRLF.
        QCOMPARE(test::ReadText(path),
                 std::string("[WORLDITEM 0e3d]\r\nSERIAL=04000000\r\nATTR=08010\r\n"
                             "COLOR=0481\r\nP=5000,1000,-251\r\n\r\n"
                             "[WORLDITEM 03]\r\nSERIAL=04000000\r\nATTR=08010\r\n"
                             "P=5002,1002,-5\r\n\r\n"));
        // With erase checked, both exported items are removed, leaving only the one at (8,16).
        QCOMPARE(Graphics(store, TestBlock), std::vector<uint16_t>{2});
        QCOMPARE(log, QStringList{QString::fromStdString(
                          "Export X 10 to 12, Y 20 to 22: 2 items written to " + path +
                          "; area erased (2 items)")});
        // The button must be usable again after an export.
        QVERIFY(form.Button2->isEnabled());

        // Without "Erase Section", with "Unix", no move: the store keeps its items.
        form.CheckBox1->setChecked(false);
        form.CheckBox2->setChecked(false);
        form.CheckBox3->setChecked(true);
        form.Edit2->setText("0");
        form.Edit3->setText("6144");
        form.Edit4->setText("0");
        form.Edit5->setText("4096");
        // Over the whole map only (8,16) remains; without the move it keeps its own coordinates
        // 8,16,0, and lines end with LF.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(test::ReadText(path),
                 std::string("[WORLDITEM 02]\nSERIAL=04000000\nATTR=08010\nP=8,16,0\n\n"));
        // With erase off, the store keeps the exported item.
        QCOMPARE(Graphics(store, TestBlock), std::vector<uint16_t>{2});
        QCOMPARE(log.last(), QString::fromStdString("Export X 0 to 6144, Y 0 to 4096: 1 items "
                                                    "written to " +
                                                    path + "; area not erased"));

        // "UOX": the same scan as a WSC world file, Z as the signed height plus the Z-Level.
        form.RadioButton3->click();
        // Edit3 and Edit5 still hold 6144 and 4096, so the area is X 8..6144, Y 16..4096; (8,16)
        // moves to (100,200), and its height 0 plus -3 gives Z -3.
        form.CheckBox2->setChecked(true);
        form.Edit2->setText("8");
        form.Edit4->setText("16");
        form.Edit6->setText("100");
        form.Edit7->setText("200");
        form.Edit8->setText("-3");
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        // The WSC text replaces the previous script as a whole.
        QCOMPARE(test::ReadText(path),
                 std::string("SECTION WORLDITEM 1\n{\nSERIAL 1\nNAME #\nID 2\nX 100\nY 200\n"
                             "Z -3\nCOLOR 0\nCONT -1\nTYPE 255\n}\n\n"));
        QVERIFY(messages.Errors.isEmpty());
    }

    // Erase is on by default, so these checks show that a failed export removes no items.
    void exportThatCannotOpenOrWriteErasesNothing() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm6 form(store, daten, messages);
        form.show();
        // Erase is on, so a successful export here would remove items.
        QVERIFY(form.CheckBox1->isChecked());
        form.Edit3->setText("6144");
        form.Edit5->setText("4096");
        QStringList log;
        form.Log = [&log](const QString& line) { log << line; };
        // An empty field and a missing folder: the error box names the path.
        for (QString path : {QString(), QString::fromStdString(dir.File("missing/x.scp"))}) {
            // Each of the two paths is tried in turn, and the test expects the error message
            // "Cannot open file" followed by that path.
            form.Edit1->setText(path);
            messages.Errors.clear();
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            // All three items stay in the block.
            QCOMPARE(Graphics(store, TestBlock).size(), size_t{3});
            QCOMPARE(messages.Errors, QStringList{"Cannot open file " + path});
            QVERIFY(form.Button2->isEnabled());
        }
        // A failed open logs nothing.
        QVERIFY(log.isEmpty());
        messages.Errors.clear();
        // Exporting does not create the missing folder.
        QVERIFY(!std::filesystem::exists(dir.File("missing")));
        {
            // A full disk: the items would be lost, so nothing is erased, and the
            // old script stays as it was.
            const std::string script = dir.File("full.scp");
            test::WriteText(script, "old script");
            // Fails only the write step on the side file ending ".scp.morvane-new" with ENOSPC,
            // and leaves every other step untouched; the previous hook is kept so it can be
            // restored.
            const disk::StepHook previous =
                disk::SetStepHook([](disk::Step step, const std::string& path) {
                    return step == disk::Step::Write && path.ends_with(".scp.morvane-new") ? ENOSPC
                                                                                           : 0;
                });
            form.Edit1->setText(QString::fromStdString(script));
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            // Restored before the checks, because a failing QCOMPARE returns at once and would
            // leave the hook installed for later tests.
            disk::SetStepHook(previous);
            QCOMPARE(Graphics(store, TestBlock).size(), size_t{3});
            QCOMPARE(messages.Errors,
                     QStringList{QString::fromStdString("Unable to write to " + script + ": " +
                                                        SystemReason(ENOSPC))});
            // The failed write went to the side file, so the target keeps its old contents.
            QCOMPARE(test::ReadText(script), std::string("old script"));
            QVERIFY(form.Button2->isEnabled());
        }
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }

    // Escape closes both dialogs; Enter presses the focused button.
    void keyboard() {
        // Both dialogs share one store and one settings object.
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm5 cleaner(store, daten, messages);
        TForm6 exporter(store, daten, messages);
        // Written before exec, because the fields are filled from the settings when the dialog is
        // activated.
        daten.WriteString("Custom", "XPos2", "6144");
        daten.WriteString("Custom", "YPos2", "4096");
        // A zero-delay timer runs only once exec's event loop is running, with the dialog already
        // shown; Return on the focused "Erase" button erases the whole map, and Escape rejects.
        QTimer::singleShot(0, &cleaner, [&] {
            QTest::keyClick(cleaner.Button2, Qt::Key_Return); // "Erase"
            QTest::keyClick(cleaner.Edit1, Qt::Key_Escape);
        });
        QCOMPARE(cleaner.exec(), int(QDialog::Rejected));
        // The Return press erased every item in the block.
        QVERIFY(Graphics(store, TestBlock).empty());
        // Escape from a field rejects the exporter too.
        QTimer::singleShot(0, &exporter, [&] { QTest::keyClick(exporter.Edit2, Qt::Key_Escape); });
        QCOMPARE(exporter.exec(), int(QDialog::Rejected));
        QVERIFY(messages.Errors.isEmpty());
    }

    // The injected chooser receives the folder part of the current path and returns the new path,
    // or nullopt to stand for Cancel.
    void fileButtonOffersTheFolderAndKeepsTheFieldOnCancel() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm6 form(store, daten, messages);
        form.show();
        QStringList folders;
        std::optional<QString> answer;
        // Records each folder it is offered and returns whatever answer holds at that moment.
        form.SetFileChooser([&](const QString& folder) {
            folders << folder;
            return answer;
        });
        form.Edit1->setText("C:\\maps\\old.scp");
        // answer is still empty, so the field keeps its text.
        form.Button1->click();
        QCOMPARE(form.Edit1->text(), QString("C:\\maps\\old.scp"));
        form.Edit1->setText("/srv/maps/old.scp");
        answer = "/srv/maps/new.scp";
        // A returned path replaces the field and is stored under Filename.
        form.Button1->click();
        QCOMPARE(form.Edit1->text(), QString("/srv/maps/new.scp"));
        QCOMPARE(daten.ReadString("Export", "Filename", ""), std::string("/srv/maps/new.scp"));
        form.Edit1->setText("D:old.scp");
        form.Button1->click();
        form.Edit1->setText("plain.scp");
        form.Button1->click();
        // The folder is the text up to and including the last "\", "/" or ":": "D:old.scp" gives
        // "D:", and "plain.scp", with none of them, gives "".
        QCOMPARE(folders, (QStringList{"C:\\maps\\", "/srv/maps/", "D:", ""}));
    }

    // Uses the real save dialog rather than an injected chooser.
    void fileButtonShowsTheSaveDialog() {
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        StaticsStore store = TestStore();
        Messages messages;
        TForm6 form(store, daten, messages);
        form.show();
        const QString folder = QString::fromStdString(dir.Path().string());
        form.Edit1->setText(folder + "/old.scp");
        bool seen = false;
        // The timer fires inside the modal dialog's event loop; if no QFileDialog is the active
        // modal widget, the lambda returns and seen stays false, so the check after the call
        // fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            QCOMPARE(dialog->defaultSuffix(), QString("scp"));
            QCOMPARE(dialog->nameFilters(),
                     (QStringList{"Sphere Export File (*.scp)", "UOX Export File (*.wsc)",
                                  "Other File (*.*)"}));
            QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->directory().absolutePath(), QDir(folder).absolutePath());
            // Rejecting acts as Cancel, which must leave the field unchanged.
            dialog->reject();
        });
        form.Button1Click();
        QVERIFY(seen);
        QCOMPARE(form.Edit1->text(), folder + "/old.scp");

        // With "UOX" chosen the dialog proposes WSC files.
        form.RadioButton3->click();
        // Reset so that this check shows the second dialog was really seen.
        seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            QCOMPARE(dialog->defaultSuffix(), QString("wsc"));
            QCOMPARE(dialog->selectedNameFilter(), QString("UOX Export File (*.wsc)"));
            dialog->reject();
        });
        form.Button1Click();
        QVERIFY(seen);
    }

    // Opening the dialog writes the keys the file lacks, as the fields show
    // them, and leaves every stored value as the user wrote it.
    void activationWritesOnlyMissingKeys() {
        // Hand-written lines must survive activation unchanged.
        test::TempDir dir;
        TDaten daten(dir.Path().string());
        const std::string file = daten.SettingsFile.FileName();
        // A comment line, spaces around "=", and unparsed values test that the file is edited, not
        // rewritten.
        test::WriteText(file, "[Custom]\n; mine\nXPos1 = 0x10\nYPos1=12a\n");
        StaticsStore store = TestStore();
        Messages messages;
        TForm5 form(store, daten, messages);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.Edit1->text(), QString("16"));
        QCOMPARE(form.Edit3->text(), QString("0"));
        // The original lines keep their spacing and raw values, and only XPos2 and YPos2 are
        // appended, with the values the fields show.
        QCOMPARE(test::ReadText(file),
                 std::string("[Custom]\n; mine\nXPos1 = 0x10\nYPos1=12a\nXPos2=0\nYPos2=0\n"));
        QVERIFY(messages.Errors.isEmpty());
    }
};

} // namespace morvane

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(morvane::AreaDialogsTest)
#include "area_dialogs_test.moc"
