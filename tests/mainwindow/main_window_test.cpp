// The main window: its controls, start-up, position fields, enabling rules,
// Load and Save, and the failure paths.

#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/application_forms.h"
#include "editor_fixture.h"

using namespace morvane;
using namespace morvane::test;

namespace {

// Returns the text a control shows as its caption: a button's or check box's text, a group box's
// title or a line edit's contents. Any other widget gives an empty string, which is why the
// panels, grid, memo, image and gauge rows of the control table expect "".
QString CaptionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return {};
}

// The eight buttons that act on listed rows. The enabling test expects them off until a Search
// lists items, and off again after a Search that lists none.
const QStringList EditorButtons = {"Button1",  "Button3",  "Button4",  "Button14",
                                   "Button15", "Button16", "Button17", "Button18"};

// Two items in HomeBlock. A Search at 1496, 1613 lists exactly these, as the keyboard test's "2
// Items found" shows.
StaticsBuilder HomeMap() {
    StaticsBuilder statics;
    statics.Block(HomeBlock, {Item(0x0006, 0, 0), Item(0x0007, 1, 2)});
    return statics;
}

} // namespace

// Every test builds its own Editor, so no settings, files or log lines carry over from one test to
// the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ApplyClassicLook(); }

    void window() {
        Editor editor;
        TForm1& form = *editor.Form;
        // The caption ends with a space, and QCOMPARE needs it exactly.
        QCOMPARE(form.windowTitle(), QString("Morvane V2.01.02 BETA! "));
        QCOMPARE(form.size(), QSize(548, 392));
        // Equal minimum and maximum sizes pin the window at 548 by 392, so the user cannot resize
        // it.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        // ListBox1 sits at y 416, below the 392-pixel window, and is hidden. The tests read it
        // only to see what the window loaded from the filter file.
        QVERIFY(form.ListBox1->isHidden());
        QCOMPARE(form.ListBox1->geometry(), QRect(144, 416, 121, 97));
        QCOMPARE(form.Edit1->text(), QString("1496"));
        QCOMPARE(form.Edit2->text(), QString("1613"));
        QVERIFY(!form.CheckBox1->isChecked());
        // A freshly built window has no block, no selected row and no store loaded. All three
        // change only through Load and Search.
        QCOMPARE(form.CurrentBlock, 0u);
        QCOMPARE(form.SelectedRow, 0);
        QVERIFY(!form.Store().IsLoaded());
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        QVERIFY(form.Image2->pixmap().isNull());
        // Building the window reads and writes no settings.
        QVERIFY(!std::filesystem::exists(editor.Daten.SettingsFile.FileName()));
    }

    // One row per control: its object name, its parent's name, its geometry, its caption and
    // whether it starts enabled.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // The enabled flag defaults to true, so only the controls that start disabled pass false.
        auto row = [](const char* name, const char* parent, QRect bounds, const char* caption,
                      bool enabled = true) {
            QTest::newRow(name) << QString(name) << QString(parent) << bounds << QString(caption)
                                << enabled;
        };
        row("Panel1", "Form1", {0, 0, 401, 281}, "");
        row("GroupBox1", "Panel1", {8, 8, 89, 41}, "Position");
        row("Edit1", "GroupBox1", {8, 16, 33, 21}, "1496");
        row("Edit2", "GroupBox1", {48, 16, 33, 21}, "1613");
        row("Button6", "Panel1", {110, 8, 17, 12}, "");
        row("Button7", "Panel1", {148, 8, 17, 12}, "");
        row("Button8", "Panel1", {186, 8, 17, 12}, "");
        row("Button9", "Panel1", {110, 24, 17, 12}, "");
        row("Button2", "Panel1", {128, 22, 57, 17}, "Search", false);
        row("Button10", "Panel1", {186, 24, 17, 12}, "");
        row("Button12", "Panel1", {110, 40, 17, 12}, "");
        row("Button11", "Panel1", {148, 40, 17, 12}, "");
        row("Button13", "Panel1", {186, 40, 17, 12}, "");
        row("Button5", "Panel1", {216, 8, 65, 17}, "Options");
        row("StringGrid1", "Panel1", {8, 56, 273, 217}, "");
        row("Button20", "Panel1", {288, 8, 109, 17}, "Load");
        row("Button21", "Panel1", {288, 32, 109, 17}, "Save");
        row("Button22", "Panel1", {288, 64, 109, 17}, "Clean Area", false);
        row("Button23", "Panel1", {288, 88, 109, 17}, "Export Area", false);
        row("Button3", "Panel1", {288, 120, 53, 17}, "All of", false);
        row("Button4", "Panel1", {344, 120, 53, 17}, "None of", false);
        row("Button14", "Panel1", {288, 144, 53, 17}, "All", false);
        row("Button15", "Panel1", {344, 144, 53, 17}, "None", false);
        row("Button16", "Panel1", {288, 168, 109, 17}, "Toggle", false);
        row("Button19", "Panel1", {288, 200, 53, 17}, "Filter");
        row("Button18", "Panel1", {344, 200, 53, 17}, "Add to", false);
        row("Button17", "Panel1", {288, 224, 109, 17}, "Execute", false);
        row("Button1", "Panel1", {288, 256, 109, 17}, "Patch", false);
        row("Panel2", "Form1", {403, 0, 142, 281}, "");
        row("Panel3", "Panel2", {4, 8, 133, 265}, "");
        row("CheckBox1", "Panel3", {8, 8, 97, 17}, "ViewItem");
        row("Image2", "Panel3", {6, 32, 121, 225}, "");
        row("GroupBox2", "Form1", {0, 281, 545, 111}, "Status");
        row("Memo1", "GroupBox2", {8, 16, 529, 69}, "");
        row("CGauge1", "GroupBox2", {8, 88, 529, 17}, "");
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, bounds);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        Editor editor;
        // The control is found by object name, so renaming a widget makes its row fail here.
        auto* widget = editor.Form->findChild<QWidget*>(name);
        QVERIFY(widget);
        // The parent is compared by object name, which checks both the nesting and the names of
        // the panels and group boxes.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), bounds);
        QCOMPARE(CaptionOf(widget), caption);
        QCOMPARE(widget->isEnabled(), enabled);
        // isHidden reflects only the widget's own flag. This holds even though the window itself
        // is never shown in this test.
        QVERIFY(!widget->isHidden());
    }

    // Captions fit their controls at the window's bounds.
    void captionsFit() {
        Editor editor;
        for (auto* button : editor.Form->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty())
                continue;
            // A check box loses 20 pixels to its indicator. A push button loses 2 pixels to its
            // frame.
            const int room =
                qobject_cast<QCheckBox*>(button) ? button->width() - 20 : button->width() - 2;
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= room,
                     qPrintable(button->objectName() + " " + button->text()));
        }
    }

    void tabOrder() {
        Editor editor;
        const QStringList expected = {
            "Edit1",    "Edit2",    "Button2",  "Button7",  "Button8",     "Button10", "Button13",
            "Button11", "Button12", "Button9",  "Button6",  "Button5",     "Button3",  "Button4",
            "Button14", "Button15", "Button16", "Button1",  "StringGrid1", "Button17", "Button18",
            "Button19", "Button20", "Button21", "Button22", "Button23",    "CheckBox1"};
        // Walks the focus chain once round from Edit1 and records each listed name the first time
        // it appears. Panels, group boxes and other unlisted widgets are skipped, so only the
        // relative order of the 27 listed controls is checked.
        QStringList seen;
        QWidget* widget = editor.Form->Edit1;
        do {
            if (expected.contains(widget->objectName()) && !seen.contains(widget->objectName()))
                seen << widget->objectName();
            // The loop ends when the chain comes back to Edit1. Since Qt's focus chain is
            // circular, the loop always terminates.
            widget = widget->nextInFocusChain();
        } while (widget != editor.Form->Edit1);
        QCOMPARE(seen, expected);
    }

    void gridAtStart() {
        Editor editor;
        TStringGrid& grid = *editor.Form->StringGrid1;
        // Six columns, each 40 pixels wide, make 240 pixels. That fits the grid's 273-pixel width.
        QCOMPARE(grid.columnCount(), 6);
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(grid.FixedRows(), 0);
        for (int column = 0; column < 6; ++column)
            QCOMPARE(grid.columnWidth(column), 40);
        QCOMPARE(grid.rowHeight(0), 16);
        // Nothing listed yet: the empty row is not highlighted.
        QCOMPARE(grid.currentRow(), -1);
        // With no current row and no selection, nothing is highlighted before the first Search.
        QVERIFY(grid.selectedItems().isEmpty());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.textElideMode(), Qt::ElideNone);
        QVERIFY(grid.showGrid());
        QVERIFY(!grid.isHidden());
    }

    // show activates the window, and activation posts the warning. QTRY_COMPARE waits for it to
    // arrive.
    void firstActivationWithoutSettings() {
        Editor editor;
        editor.Form->show();
        QTRY_COMPARE(editor.Messages.Messages.size(), size_t{1});
        QCOMPARE(editor.Messages.Messages[0].first,
                 QString("Use this software ONLY with Backup's !!!"));
        QCOMPARE(editor.Messages.Messages[0].second, QString("WARNING"));
        // Without a settings file, both positions start at "0" and the preview box starts checked.
        // These values are then written as YPos, XPos and ViewArt.
        QCOMPARE(editor.Form->Edit1->text(), QString("0"));
        QCOMPARE(editor.Form->Edit2->text(), QString("0"));
        QVERIFY(editor.Form->CheckBox1->isChecked());
        QCOMPARE(editor.Form->ListBox1->count(), 0);
        // The three settings now exist.
        QCOMPARE(editor.Daten.ReadString("Custom", "YPos", "none"), std::string("0"));
        QCOMPARE(editor.Daten.ReadString("Custom", "XPos", "none"), std::string("0"));
        QCOMPARE(editor.Daten.ReadString("Custom", "ViewArt", "none"), std::string("1"));
        // Spelled as the file has always spelled them (reads ignore case, other
        // programs reading the file may not).
        const std::string file = ReadText(editor.Daten.SettingsFile.FileName());
        // The check searches the raw file text, so it is sensitive to case, unlike ReadString.
        for (const char* spelled : {"[Custom]", "ViewArt=1", "YPos=0", "XPos=0"})
            QVERIFY2(file.find(spelled) != std::string::npos, spelled);
        // Hiding and showing again, or activating again, warns no second time.
        editor.Form->hide();
        // The window is hidden, shown and re-activated, then the test waits 20 ms so any further
        // activation could run. Only after that does it check that the count of messages is still
        // one.
        editor.Form->show();
        editor.Form->activateWindow();
        QTest::qWait(20);
        QCOMPARE(editor.Messages.Messages.size(), size_t{1});
        QVERIFY(editor.Messages.Errors.isEmpty());
    }

    void activationRestoresCrossedKeys() {
        Editor editor;
        // Edit1 takes YPos and Edit2 takes XPos, so "12a" must appear in Edit1. Values are shown
        // as stored, even when they are not numbers.
        WriteText(editor.Daten.SettingsFile.FileName(), "[Custom]\nYPos=12a\nXPos=77\nViewArt=0\n");
        // A file named tarvofil.txt in the editor's folder is read into ListBox1, one entry per
        // line. Its last line has no line break, and it still gives the second entry, "20000".
        WriteText(editor.Dir.File("tarvofil.txt"), "16390\n20000");
        editor.Form->FormActivate();
        QCOMPARE(editor.Form->Edit1->text(), QString("12a"));
        QCOMPARE(editor.Form->Edit2->text(), QString("77"));
        QVERIFY(!editor.Form->CheckBox1->isChecked());
        QCOMPARE(editor.Form->ListBox1->count(), 2);
        QCOMPARE(editor.Form->ListBox1->item(1)->text(), QString("20000"));
    }

    void typingStoresUnderCrossedKeys() {
        Editor editor;
        editor.Form->Edit1->clear();
        QTest::keyClicks(editor.Form->Edit1, "15007");
        // Typing "15007" keeps only the first four characters, "1500". Each change is stored at
        // once under YPos.
        QCOMPARE(editor.Form->Edit1->text(), QString("1500")); // at most 4 typed characters
        QCOMPARE(editor.Daten.ReadString("Custom", "YPos", ""), std::string("1500"));
        editor.Form->Edit2->clear();
        QTest::keyClicks(editor.Form->Edit2, "12a");
        // Typing into Edit2 writes only XPos, so the YPos stored a moment earlier must be left as
        // it was.
        QCOMPARE(editor.Daten.ReadString("Custom", "XPos", ""), std::string("12a"));
        QCOMPARE(editor.Daten.ReadString("Custom", "YPos", ""), std::string("1500"));
    }

    void viewItemStored() {
        Editor editor;
        // The box starts unchecked, so the first click stores "1" and the second stores "0".
        editor.Form->CheckBox1->click();
        QCOMPARE(editor.Daten.ReadString("Custom", "ViewArt", ""), std::string("1"));
        editor.Form->CheckBox1->click();
        QCOMPARE(editor.Daten.ReadString("Custom", "ViewArt", ""), std::string("0"));
    }

    void moveButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("newX");
        QTest::addColumn<QString>("newY");
        // Each row gives a button, the starting X and Y, and the expected results. The steps are 8
        // on one or both axes: Button6 gives X −8; Button7 gives X and Y −8; Button8 gives Y −8;
        // Button9 gives X −8 and Y +8; Button10 gives X +8 and Y −8; Button12 gives Y +8; Button11
        // gives X and Y +8; Button13 gives X +8.
        QTest::newRow("top left") << "Button6"
                                  << "0"
                                  << "5"
                                  << "-8"
                                  << "5";
        QTest::newRow("top middle") << "Button7"
                                    << "100"
                                    << "100"
                                    << "92"
                                    << "92";
        QTest::newRow("top right") << "Button8"
                                   << "100"
                                   << "100"
                                   << "100"
                                   << "92";
        QTest::newRow("middle left") << "Button9"
                                     << "100"
                                     << "100"
                                     << "92"
                                     << "108";
        QTest::newRow("middle right") << "Button10"
                                      << "100"
                                      << "100"
                                      << "108"
                                      << "92";
        QTest::newRow("bottom left") << "Button12"
                                     << "100"
                                     << "100"
                                     << "100"
                                     << "108";
        QTest::newRow("bottom middle") << "Button11"
                                       << "100"
                                       << "100"
                                       << "108"
                                       << "108";
        // "abc" counts as 0, so Button13 gives 0 + 8 = 8. Y is left at 7.
        QTest::newRow("bottom right, not a number") << "Button13"
                                                    << "abc"
                                                    << "7"
                                                    << "8"
                                                    << "7";
        // Text set from code is not cut to the four characters that typing allows. So −1000 − 8
        // gives the five-character "−1008".
        QTest::newRow("five characters kept") << "Button6"
                                              << "-1000"
                                              << "0"
                                              << "-1008"
                                              << "0";
        // 2147483647 + 8 = 2147483655. In 32-bit arithmetic this wraps to 2147483655 − 4294967296
        // = −2147483641.
        QTest::newRow("wraps like a 32-bit integer") << "Button13"
                                                     << "2147483647"
                                                     << "0"
                                                     << "-2147483641"
                                                     << "0";
    }

    void moveButtons() {
        QFETCH(QString, button);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, newX);
        QFETCH(QString, newY);
        Editor editor;
        editor.Form->Edit1->setText(x);
        editor.Form->Edit2->setText(y);
        editor.Form->findChild<QPushButton*>(button)->click();
        QCOMPARE(editor.Form->Edit1->text(), newX);
        QCOMPARE(editor.Form->Edit2->text(), newY);
        // The stored keys are crossed: Edit1's value is read back from YPos and Edit2's from XPos.
        QCOMPARE(QString::fromStdString(editor.Daten.ReadString("Custom", "YPos", "")), newX);
        QCOMPARE(QString::fromStdString(editor.Daten.ReadString("Custom", "XPos", "")), newY);
    }

    void enablingRules() {
        Editor editor;
        TForm1& form = *editor.Form;
        auto enabled = [&form](const QString& name) {
            return form.findChild<QPushButton*>(name)->isEnabled();
        };
        // These twelve buttons work before anything is loaded: Options, Filter, Load, Save and the
        // eight move buttons.
        for (const char* name :
             {"Button5", "Button19", "Button20", "Button21", "Button6", "Button7", "Button8",
              "Button9", "Button10", "Button11", "Button12", "Button13"})
            QVERIFY2(enabled(name), name);

        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        // Load turns on Search, Clean Area and Export Area. The row-editing buttons still wait for
        // a Search that lists items.
        QVERIFY(enabled("Button2") && enabled("Button22") && enabled("Button23"));
        for (const QString& name : EditorButtons)
            QVERIFY(!enabled(name));

        editor.SearchAt("1496", "1613");
        for (const QString& name : EditorButtons)
            QVERIFY2(enabled(name), qPrintable(name));
        // Position 0, 0 lies in a block HomeMap leaves empty. Searching there turns the editing
        // buttons off and hides the grid.
        editor.SearchAt("0", "0");
        for (const QString& name : EditorButtons)
            QVERIFY2(!enabled(name), qPrintable(name));
        QVERIFY(form.StringGrid1->isHidden());
        // Nothing disables what Load enabled.
        QVERIFY(enabled("Button2") && enabled("Button22") && enabled("Button23"));
        // A second Search at the home position brings the buttons and the grid back. So the state
        // follows the last Search, not the first.
        editor.SearchAt("1496", "1613");
        for (const QString& name : EditorButtons)
            QVERIFY(enabled(name));
        QVERIFY(!form.StringGrid1->isHidden());
    }

    void loadFailuresKeepTheProgramGoing() {
        Editor editor;
        // Neither path exists, but only the index file is named in the single error. Load stops at
        // the first file it cannot open, and the data path is never reported.
        editor.Daten.WriteString("Files", "OStaidx0", editor.Dir.File("missing.mul"));
        editor.Daten.WriteString("Files", "OStatics0", editor.Dir.File("missing2.mul"));
        editor.Form->Button20->click();
        QCOMPARE(editor.Messages.Errors,
                 QStringList{
                     QString::fromStdString("Cannot open file " + editor.Dir.File("missing.mul"))});
        QVERIFY(!editor.Form->Button2->isEnabled());
        QVERIFY(!editor.Form->Store().IsLoaded());

        // An index file of the wrong size is refused with both sizes.
        WriteText(editor.Dir.File("short.mul"), "abc");
        WriteText(editor.Dir.File("data.mul"), "");
        editor.Daten.WriteString("Files", "OStaidx0", editor.Dir.File("short.mul"));
        editor.Daten.WriteString("Files", "OStatics0", editor.Dir.File("data.mul"));
        editor.Form->Button20->click();
        QCOMPARE(editor.Messages.Errors.size(), 2);
        QVERIFY(editor.Messages.Errors[1].contains("short.mul"));
        QVERIFY(editor.Messages.Errors[1].contains("4718592"));
        QVERIFY(!editor.Form->Button2->isEnabled());

        // The window goes on working: a good Load after the failures.
        StaticsBuilder statics = HomeMap();
        // After both failed Loads, a good Load succeeds and adds no error. So a failed Load leaves
        // no state behind that blocks the next one.
        editor.Load(statics);
        QVERIFY(editor.Form->Button2->isEnabled());
        QCOMPARE(editor.Messages.Errors.size(), 2);
    }

    void loadReportsOutOfBoundsEntries() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        // The summary counts both bad entries in one line. With the Load line and the map line,
        // the log holds three lines.
        statics.Entry(5, 10, 7); // runs past the 14-byte data file
        statics.Entry(6, 0, 10); // not whole records
        editor.Load(statics);
        QCOMPARE(editor.Log().size(), 3);
        // 6144 by 4096 cells in blocks of 8 by 8 cells gives 768 × 512 = 393216 blocks.
        QCOMPARE(editor.Log()[1], QString("Recognised map 0 (6144 x 4096 cells, 393216 blocks)"));
        QCOMPARE(editor.Log()[2], QString("2 index entries run past the end of the data file or "
                                          "are not whole records; only their whole records "
                                          "inside it are used"));
        // No such line for a sound pair of files.
        Editor clean;
        StaticsBuilder sound = HomeMap();
        clean.Load(sound);
        // A sound pair of files gives only two lines: the Load line and the map line.
        QCOMPARE(clean.Log().size(), 2);
    }

    // Load and Save each say which files and how many items.
    void loadAndSaveSayWhatTheyDid() {
        Editor editor;
        StaticsBuilder statics;
        // Three items in HomeBlock and one in block 0 give "4 items in 2 blocks".
        statics.Block(HomeBlock, {Item(1), Item(2), Item(3)}).Block(0, {Item(4)});
        // The added empty entry counts toward neither the item count nor the block count.
        statics.Entry(7, 0, 0); // empty
        editor.Load(statics);
        const QString files =
            QString::fromStdString(editor.IndexPath() + " and " + editor.DataPath());
        QCOMPARE(editor.Log(),
                 (QStringList{"Loaded " + files + ": 4 items in 2 blocks",
                              "Recognised map 0 (6144 x 4096 cells, 393216 blocks)"}));
        editor.SearchAt("1496", "1613");
        editor.Form->Button14->click();
        // "All" marks the three listed rows and "Patch" removes them. Save then writes only block
        // 0's item, so the count is "1 items".
        editor.Form->Button1->click(); // the home block's three items go
        editor.Form->Button21->click();
        QCOMPARE(editor.Log().last(), "Saved " + files + ": 1 items");
        QVERIFY(editor.Messages.Errors.isEmpty());
    }

    // An empty path names the file that has none and where to set it: Load
    // reads nothing and the buttons stay off; Save writes nothing.
    void withoutAPath_data() {
        QTest::addColumn<bool>("index");
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("error");
        // Each row says which path is cleared and gives the exact error text. When both are empty,
        // the text uses "them" instead of "it".
        QTest::newRow("index") << false << true
                               << R"(No path is set for "Staidx0.mul": set it in "Options")";
        QTest::newRow("data") << true << false
                              << R"(No path is set for "Statics0.mul": set it in "Options")";
        QTest::newRow("both")
            << false << false
            << R"(No path is set for "Staidx0.mul" and "Statics0.mul": set them in "Options")";
    }
    void withoutAPath() {
        QFETCH(bool, index);
        QFETCH(bool, data);
        QFETCH(QString, error);
        Editor editor;
        // The statics files exist on disk, so the only reason Load can refuse is the empty path.
        editor.WriteStatics(HomeMap());
        if (!index)
            editor.Daten.WriteString("Files", "OStaidx0", "");
        if (!data)
            editor.Daten.WriteString("Files", "OStatics0", "");
        editor.Form->Button20->click();
        QCOMPARE(editor.Messages.Errors, QStringList{error});
        QVERIFY(!editor.Form->Store().IsLoaded());
        QVERIFY(!editor.Form->Button2->isEnabled());
        // No log line is written, not even the Load line. Load refuses before reading anything.
        QVERIFY(editor.Log().isEmpty());

        Editor loaded;
        StaticsBuilder statics = HomeMap();
        loaded.Load(statics);
        // After a good Load, both files are overwritten with marker text. If Save wrote either
        // file despite the error, the reads below would show it.
        WriteText(loaded.IndexPath(), "keep index");
        WriteText(loaded.DataPath(), "keep data");
        if (!index)
            loaded.Daten.WriteString("Files", "OStaidx0", "");
        if (!data)
            loaded.Daten.WriteString("Files", "OStatics0", "");
        loaded.Form->Button21->click();
        QCOMPARE(loaded.Messages.Errors, QStringList{error});
        QCOMPARE(ReadText(loaded.IndexPath()), std::string("keep index"));
        QCOMPARE(ReadText(loaded.DataPath()), std::string("keep data"));
        // Save adds no line of its own here. The two lines are the Load line and the map line.
        QCOMPARE(loaded.Log().size(), 2); // the Load's lines only
    }

    // The log shows its newest line even when the user scrolled it up, and
    // Tab leaves it instead of typing a tab into it.
    void statusLogShowsItsNewestLineAndTabLeavesIt() {
        Editor editor;
        editor.Form->show();
        QTRY_COMPARE(editor.Messages.Messages.size(), size_t{1});
        // Twenty lines from the refused Save overflow the memo so its scroll bar gets a range. The
        // test then scrolls to the top and checks that the next line scrolls back to the bottom.
        QScrollBar& bar = *editor.Form->Memo1->verticalScrollBar();
        for (int i = 0; i < 20; ++i)
            editor.Form->Button21->click(); // "Nothing loaded yet: nothing saved"
        QVERIFY(bar.maximum() > 0);
        QCOMPARE(bar.value(), bar.maximum());
        bar.setValue(0);
        editor.Form->Button21->click();
        QCOMPARE(bar.value(), bar.maximum());

        editor.Form->Memo1->setFocus();
        const QString text = editor.Form->Memo1->toPlainText();
        QTest::keyClick(editor.Form->Memo1, Qt::Key_Tab);
        QCOMPARE(editor.Form->Memo1->toPlainText(), text);
        // After Tab, the text is unchanged and focus has left the memo. So Tab moves focus instead
        // of inserting a tab.
        QVERIFY(editor.Form->focusWidget() != editor.Form->Memo1);
    }

    // Enter and Space press the focused button; Enter in a position field
    // searches, once "Search" is on.
    void keyboard() {
        Editor editor;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            editor.Form->Edit1->setText("100");
            // Enter, Return and Space each press Button13, which adds 8 to X. The field is reset
            // to 100 before each key, so each one must give 108.
            QTest::keyClick(editor.Form->Button13, key); // X + 8
            QCOMPARE(editor.Form->Edit1->text(), QString("108"));
        }
        // Before Load, Search is disabled, so Return in a field does nothing and writes no log
        // line.
        QTest::keyClick(editor.Form->Edit1, Qt::Key_Return); // "Search" is still off
        QVERIFY(editor.Log().isEmpty());

        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        for (QLineEdit* field : {editor.Form->Edit1, editor.Form->Edit2}) {
            editor.Form->Edit1->setText("1496");
            editor.Form->Edit2->setText("1613");
            const qsizetype before = editor.Log().size();
            QTest::keyClick(field, Qt::Key_Return);
            // Return in either position field searches. The two HomeMap items give "2 Items found"
            // and three grid rows.
            QCOMPARE(editor.LogSince(before).last(), QString("2 Items found"));
            QCOMPARE(editor.Form->StringGrid1->RowCount(), 3);
        }
    }

    // The map follows the index file's name and size, and the optional keys
    // of [Files]; the status log names it, Search works to its far corner
    // and refuses a position beyond it.
    void loadRecognisesTheMap_data() {
        // Each row gives the map's size in cells, the index file's name, extra [Files] keys as
        // key/value pairs, and the line Load should log. The block counts follow from 8-by-8
        // blocks. For example, 2304 × 1600 gives 288 × 200 = 57600 and 1280 × 4096 gives 160 × 512
        // = 81920.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("indexName");
        QTest::addColumn<QStringList>("keys"); // key, value, key, value …
        QTest::addColumn<QString>("recognised");
        QTest::newRow("map 2 by name and size")
            << 2304 << 1600 << "staidx2.mul" << QStringList{}
            << "Recognised map 2 (2304 x 1600 cells, 57600 blocks)";
        QTest::newRow("map 5 by MapNumber")
            << 1280 << 4096 << "statics.idx" << QStringList{"MapNumber", "5"}
            << "Recognised map 5 (1280 x 4096 cells, 81920 blocks)";
        // 64 by 24 cells gives 8 × 3 = 24 blocks. The map number 7 comes from the file name.
        QTest::newRow("custom size by MapWidth and MapHeight")
            << 64 << 24 << "staidx7.mul" << QStringList{"MapWidth", "64", "MapHeight", "24"}
            << "Recognised map 7 (64 x 24 cells, 24 blocks)";
        QTest::newRow("newer first map") << 7168 << 4096 << "Staidx0.mul" << QStringList{}
                                         << "Recognised map 0 (7168 x 4096 cells, 458752 blocks)";
        // 8 by 8 cells is a single block, so the last block is also block 0.
        QTest::newRow("a map of one block")
            << 8 << 8 << "staidx9.mul" << QStringList{"MapWidth", "8", "MapHeight", "8"}
            << "Recognised map 9 (8 x 8 cells, 1 blocks)";
    }

    void loadRecognisesTheMap() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, indexName);
        QFETCH(QStringList, keys);
        QFETCH(QString, recognised);
        Editor editor;
        const MapGeometry map{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        StaticsBuilder statics(map);
        // One item is put in the map's last block. A Search at the far corner must find it, which
        // shows that the block count is right.
        const uint32_t last = map.BlockCount() - 1;
        statics.Block(last, {Item(0x0006, 7, 7)});
        const std::string index = editor.Dir.File(indexName.toStdString());
        statics.WriteFiles(index, editor.DataPath());
        editor.Daten.WriteString("Files", "OStaidx0", index);
        editor.Daten.WriteString("Files", "OStatics0", editor.DataPath());
        // The keys are written pairwise. If the list has an odd length, its last element is
        // ignored.
        for (qsizetype i = 0; i + 1 < keys.size(); i += 2)
            editor.Daten.WriteString("Files", keys[i].toStdString(), keys[i + 1].toStdString());
        // The settings file is captured so the test can confirm that recognising the map writes
        // nothing back into it.
        const std::string settingsBefore = ReadText(editor.Daten.SettingsFile.FileName());

        editor.Form->Button20->click();
        QVERIFY2(editor.Messages.Errors.isEmpty(), qPrintable(editor.Messages.Errors.join(";")));
        QCOMPARE(editor.Log().size(), 2);
        QCOMPARE(editor.Log().last(), recognised);
        QCOMPARE(ReadText(editor.Daten.SettingsFile.FileName()), settingsBefore);

        const QString farX = QString::number(width - 1);
        const QString farY = QString::number(height - 1);
        qsizetype before = editor.Log().size();
        editor.SearchAt(farX, farY);
        QCOMPARE(editor.LogSince(before),
                 (QStringList{"Analysing.............", QString("BlockNumber : %1").arg(last),
                              "Dataposition : 0", "Datasize : 7", "1 Items found"}));
        QCOMPARE(editor.Cell(1, 1), farX);
        QCOMPARE(editor.Cell(2, 1), farY);

        before = editor.Log().size();
        // X equal to the width is one cell past the far edge. The refusal gives the valid range, 0
        // to width − 1 and 0 to height − 1.
        editor.SearchAt(QString::number(width), "0");
        QCOMPARE(editor.LogSince(before),
                 (QStringList{"Analysing.............",
                              QString("Position %1, 0 lies outside the map (X 0 to %2, Y 0 to "
                                      "%3): nothing listed")
                                  .arg(width)
                                  .arg(farX, farY)}));

        // Save counts its progress up to the last block, which is block 0 on
        // a map of one block.
        before = editor.Log().size();
        editor.Form->Button21->click();
        QVERIFY2(editor.Messages.Errors.isEmpty(), qPrintable(editor.Messages.Errors.join(";")));
        QVERIFY2(editor.LogSince(before).join("\n").contains("Saved "),
                 qPrintable(editor.LogSince(before).join("\n")));
        // After Save, the data file holds just this one item's record, because no other block has
        // items.
        QCOMPARE(ReadBytes(editor.DataPath()), RecordBytes(Item(0x0006, 7, 7)));
    }

    void loadRefusesAnUnknownMap() {
        Editor editor;
        // 2560 by 2048 gives 320 × 256 = 81920 blocks, the same as map 5's 1280 by 4096. The file
        // name "statics.idx" has no number, so the size alone cannot decide, and the error offers
        // 3 or 5.
        StaticsBuilder statics(MapGeometry{2560, 2048});
        const std::string index = editor.Dir.File("statics.idx");
        statics.WriteFiles(index, editor.DataPath());
        editor.Daten.WriteString("Files", "OStaidx0", index);
        editor.Daten.WriteString("Files", "OStatics0", editor.DataPath());
        editor.Form->Button20->click();
        QCOMPARE(editor.Messages.Errors.size(), 1);
        QVERIFY2(editor.Messages.Errors[0].contains(
                     "set \"MapNumber\" to 3 or 5, or \"MapWidth\" and \"MapHeight\", in "
                     "section [Files]"),
                 qPrintable(editor.Messages.Errors[0]));
        QVERIFY(editor.Log().isEmpty());
        QVERIFY(!editor.Form->Store().IsLoaded());

        // A MapNumber that is not a number is refused with a second error naming the key, and the
        // store stays unloaded.
        editor.Daten.WriteString("Files", "MapNumber", "three");
        editor.Form->Button20->click();
        QCOMPARE(editor.Messages.Errors.size(), 2);
        QVERIFY(editor.Messages.Errors[1].contains("\"MapNumber\""));
        QVERIFY(!editor.Form->Store().IsLoaded());
    }

    // The widest position of any map, 7167, shows whole in the position fields.
    void positionFieldsHoldTheWidestPosition() {
        Editor editor;
        for (QLineEdit* edit : {editor.Form->Edit1, editor.Form->Edit2}) {
            edit->setText("7167");
            QCOMPARE(edit->text(), QString("7167"));
            // This rebuilds the style option the way a line edit does for its own frame. The
            // contents rect measured below is then the room the text actually gets.
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth =
                edit->hasFrame()
                    ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                    : 0;
            const QRect text =
                edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            QVERIFY2(edit->fontMetrics().horizontalAdvance("7167") <= text.width(),
                     qPrintable(QString("%1 of %2 pixels")
                                    .arg(edit->fontMetrics().horizontalAdvance("7167"))
                                    .arg(text.width())));
        }
    }

    void saveBeforeLoadWritesNothing() {
        Editor editor;
        // An index file exists before any Load. A Save at this point must leave it as it is and
        // create no data file.
        WriteText(editor.IndexPath(), "keep index");
        editor.Daten.WriteString("Files", "OStaidx0", editor.IndexPath());
        editor.Daten.WriteString("Files", "OStatics0", editor.DataPath());
        editor.Form->Button21->click();
        QCOMPARE(editor.Log(), QStringList{"Nothing loaded yet: nothing saved"});
        QCOMPARE(ReadText(editor.IndexPath()), std::string("keep index"));
        QVERIFY(!std::filesystem::exists(editor.DataPath()));
        QVERIFY(editor.Messages.Errors.isEmpty());
    }

    void saveDrivesTheGauge() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        QSignalSpy progress(editor.Form->CGauge1, &QProgressBar::valueChanged);
        editor.Form->Button21->click();
        QVERIFY(editor.Messages.Errors.isEmpty());
        QCOMPARE(editor.Form->CGauge1->minimum(), 0);
        // The gauge counts blocks from 0 to the last block of map 0, 393216 − 1 = 393215.
        QCOMPARE(editor.Form->CGauge1->maximum(), 393215);
        QCOMPARE(editor.Form->CGauge1->value(), 393215);
        QCOMPARE(editor.Form->CGauge1->text(), QString("100%"));
        // Once per whole percent, not once per block.
        QCOMPARE(progress.count(), 100);
    }

    void saveFailureLeavesFilesAndGoesOn() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        // The index goes to a folder that does not exist. The error names that path, and the data
        // file keeps the bytes the Load read.
        const std::string elsewhere = editor.Dir.File("no/such/folder/Staidx0.mul");
        editor.Daten.WriteString("Files", "OStaidx0", elsewhere);
        editor.Form->Button21->click();
        QCOMPARE(editor.Messages.Errors.size(), 1);
        QVERIFY(editor.Messages.Errors[0].contains(QString::fromStdString(elsewhere)));
        QCOMPARE(ReadBytes(editor.DataPath()), Bytes(statics.Data));
        // Save again to good paths works.
        editor.Daten.WriteString("Files", "OStaidx0", editor.IndexPath());
        editor.Form->Button21->click();
        // Pointing the index back at a real path makes Save succeed, so the error count stays at
        // one.
        QCOMPARE(editor.Messages.Errors.size(), 1);
    }

    void saveAsksWhenTheFilesChangedOnDisk() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.Form->Button21->click();
        // Saving right after Load finds the files as they were loaded, so no question is asked.
        QVERIFY2(editor.Messages.YesNoQuestions.empty(), "its own files: no question");
        // Another program writes the data file after the Load.
        const std::vector<uint8_t> theirs{1, 2, 3, 4, 5, 6, 7};
        test::WriteBytes(editor.DataPath(), theirs);
        const qsizetype before = editor.Log().size();
        editor.Messages.YesNoAnswer = false;
        editor.Form->Button21->click();
        QCOMPARE(editor.Messages.YesNoQuestions.size(), size_t{1});
        QCOMPARE(editor.Messages.YesNoQuestions[0].first,
                 QString("The files changed on disk since they were loaded: overwrite them?"));
        QCOMPARE(ReadBytes(editor.DataPath()), theirs);
        // Answering No writes nothing and adds a single log line, starting with "Not saved".
        QCOMPARE(editor.LogSince(before).size(), 1);
        QVERIFY(editor.LogSince(before)[0].startsWith("Not saved"));
        // Yes overwrites them, and the next Save asks no more.
        editor.Messages.YesNoAnswer = true;
        editor.Form->Button21->click();
        QCOMPARE(ReadBytes(editor.DataPath()), Bytes(statics.Data));
        editor.Form->Button21->click();
        // Two questions in all, one answered No and one answered Yes. The third Save asks nothing,
        // because the Yes save left the files as this program wrote them.
        QCOMPARE(editor.Messages.YesNoQuestions.size(), size_t{2});
        QVERIFY(editor.Messages.Errors.isEmpty());
    }

    void loadFinishesAnInterruptedSaveAndSaysSo() {
        Editor editor;
        editor.WriteStatics(HomeMap());
        // A file named like the index with the suffix ".morvane-new" is the leftover the Load must
        // find. Load removes it, names it in the log and reports no error.
        WriteText(editor.IndexPath() + ".morvane-new", "half a file");
        editor.Form->Button20->click();
        QVERIFY(editor.Messages.Errors.isEmpty());
        QVERIFY(editor.Log().contains(QString::fromStdString(
            "Removed leftovers of an interrupted save: " + editor.IndexPath() + ".morvane-new")));
        QVERIFY(!std::filesystem::exists(editor.IndexPath() + ".morvane-new"));
    }

    void refusedSettingsWrite() {
        Editor editor;
        // A folder where the settings file should be: every write fails.
        std::filesystem::create_directory(editor.Daten.SettingsFile.FileName());
        editor.Form->FormActivate();
        // "ViewArt", "YPos" and "XPos" each failed to write; the warning still came.
        QCOMPARE(editor.Messages.Messages.size(), size_t{1});
        QVERIFY(!editor.Messages.Errors.isEmpty());
        const QString expected = QString::fromStdString(
            "Unable to write to " + editor.Daten.SettingsFile.FileName() + ": not a regular file");
        for (const QString& error : editor.Messages.Errors)
            QCOMPARE(error, expected);
        const qsizetype before = editor.Messages.Errors.size();
        editor.Form->Edit1->setText("1500");
        QCOMPARE(editor.Form->Edit1->text(), QString("1500"));
        // Each field change and each check box click is written at once. So each adds exactly one
        // error.
        QCOMPARE(editor.Messages.Errors.size(), before + 1);
        editor.Form->CheckBox1->click();
        QCOMPARE(editor.Messages.Errors.size(), before + 2);
        QVERIFY(!editor.Form->CheckBox1->isChecked());
    }

    // The seven objects of the start-up: the about box comes first, the warning
    // once, and dialogs opened later do not warn again.
    void startUp() {
        TempDir dir;
        const QString previous = QDir::currentPath();
        // The settings folder is the current folder when the forms are built, so the test switches
        // to a temporary folder. The previous folder is restored after the forms are destroyed.
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.Path().string())));
        RecordingMessages messages;
        {
            TApplicationForms forms(messages);
            QCOMPARE(forms.Daten.SettingsDir, dir.Path().string() + "/");
            StaticsBuilder statics = HomeMap();
            statics.WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));

            bool aboutFirst = false;
            // The callback is queued before show and runs inside the about box's own event loop.
            // It records that the about box is visible, the main window is not and no message has
            // come yet, then closes the box.
            QTimer::singleShot(0, &forms.Form7, [&] {
                aboutFirst = forms.Form7.isVisible() && !forms.Form1.isVisible() &&
                             forms.Form7.Button2->isEnabled() && messages.Messages.empty();
                forms.Form7.Button2->click();
            });
            forms.Form1.show();
            QVERIFY(aboutFirst);
            QVERIFY(!forms.Form7.isVisible());
            QTRY_COMPARE(messages.Messages.size(), size_t{1});

            // Options writes into the same settings store the window reads.
            QTimer::singleShot(0, &forms.Form2, [&] {
                // Both paths are entered in Options and saved. The Load that follows reads them
                // through the same settings the window uses.
                forms.Form2.Edit3->setText(QString::fromStdString(dir.File("Staidx0.mul")));
                forms.Form2.Edit4->setText(QString::fromStdString(dir.File("Statics0.mul")));
                forms.Form2.Button1->click();
            });
            forms.Form1.Button5->click();
            forms.Form1.Button20->click();
            QVERIFY(forms.Form1.Store().IsLoaded());
            // The preview box is unchecked before searching, because this folder has no art files.
            forms.Form1.CheckBox1->setChecked(false); // no art files here
            forms.Form1.Edit1->setText("1496");
            forms.Form1.Edit2->setText("1613");
            forms.Form1.Button2->click();

            // "Clean Area" and "Toggle" both open the area cleaner, which
            // reports its erase in the main window's log.
            for (QPushButton* button : {forms.Form1.Button22, forms.Form1.Button16}) {
                bool opened = false;
                QTimer::singleShot(0, &forms.Form5, [&] {
                    opened = forms.Form5.isVisible();
                    forms.Form5.Button2->click();
                    forms.Form5.reject();
                });
                button->click();
                QVERIFY2(opened, qPrintable(button->text()));
                QCOMPARE(forms.Form1.Memo1->toPlainText().split('\n').last(),
                         QString("Clean Area X 0 to 0, Y 0 to 0: 0 items erased"));
            }
            bool exported = false;
            QTimer::singleShot(0, &forms.Form6, [&] {
                exported = forms.Form6.isVisible();
                forms.Form6.reject();
            });
            forms.Form1.Button23->click();
            QVERIFY(exported);
            // The filter dialog opens and closes once more. After the wait, the message count is
            // still one, so no later dialog repeats the warning.
            QTimer::singleShot(0, &forms.Form4, [&] { forms.Form4.reject(); });
            forms.Form1.Button19->click();
            QTest::qWait(20);
            QCOMPARE(messages.Messages.size(), size_t{1});
            QVERIFY2(messages.Errors.isEmpty(), qPrintable(messages.Errors.join("; ")));
        }
        QDir::setCurrent(previous);
    }

    // When the area cleaner or an erasing export took items of the listed
    // block away, the grid lists the block again once the dialog closes; an
    // erase elsewhere, or an export that keeps the items, leaves the listing
    // and its marks as they were.
    void areaToolsListAnErasedBlockAgain_data() {
        // Each row picks the cleaner or the exporter, sets whether the export erases, and gives
        // the last X of the area. It then says whether the home block must be listed again. X 0 to
        // 6143 and Y 0 to 4095 cover all of map 0. X 0 to 7 misses the home block at 1496.
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("erasing");
        QTest::addColumn<QString>("lastX");
        QTest::addColumn<bool>("listedAgain");
        QTest::newRow("cleaner over the block") << false << true << "6143" << true;
        QTest::newRow("cleaner elsewhere") << false << true << "7" << false;
        QTest::newRow("export erasing the block") << true << true << "6143" << true;
        QTest::newRow("export keeping the block") << true << false << "6143" << false;
    }

    void areaToolsListAnErasedBlockAgain() {
        QFETCH(bool, exporting);
        QFETCH(bool, erasing);
        QFETCH(QString, lastX);
        QFETCH(bool, listedAgain);
        Editor editor;
        // The cleaner and the exporter are built on the window's own store, so an erase changes
        // the block the grid lists.
        TForm5 cleaner(editor.Form->Store(), editor.Daten, editor.Messages);
        TForm6 exporter(editor.Form->Store(), editor.Daten, editor.Messages);
        editor.Form->ConnectDialogs(nullptr, nullptr, &cleaner, &exporter, nullptr);
        editor.Load(HomeMap());
        editor.SearchAt("1496", "1613");
        editor.Form->Button14->click(); // "All": every row marked
        QCOMPARE(editor.Marks(), QStringList(2, "YES"));

        bool ran = false;
        if (exporting) {
            QTimer::singleShot(0, &exporter, [&] {
                exporter.Edit1->setText(QString::fromStdString(editor.Dir.File("area.scp")));
                for (QLineEdit* field : {exporter.Edit2, exporter.Edit4})
                    field->setText("0");
                exporter.Edit3->setText(lastX);
                exporter.Edit5->setText("4095");
                exporter.CheckBox1->setChecked(erasing);
                exporter.Button2->click();
                ran = true;
                exporter.reject();
            });
            editor.Form->Button23->click();
        } else {
            QTimer::singleShot(0, &cleaner, [&] {
                for (QLineEdit* field : {cleaner.Edit1, cleaner.Edit3})
                    field->setText("0");
                cleaner.Edit2->setText(lastX);
                cleaner.Edit4->setText("4095");
                cleaner.Button2->click();
                ran = true;
                cleaner.reject();
            });
            editor.Form->Button22->click();
        }
        QVERIFY(ran);
        QVERIFY2(editor.Messages.Errors.isEmpty(), qPrintable(editor.Messages.Errors.join("; ")));
        // The home block keeps its two items unless the area covered it and the tool erased.
        QCOMPARE(editor.Form->Store().RecordCount(HomeBlock), listedAgain ? 0u : 2u);
        if (listedAgain) {
            // Listing the emptied block again hides the grid and turns the editing buttons off, as
            // a Search of an empty block does.
            QCOMPARE(editor.Log().last(), QString("There are no static items in this area"));
            QVERIFY(editor.Form->StringGrid1->isHidden());
            QVERIFY(!editor.Form->Button1->isEnabled());
        } else {
            QVERIFY(!editor.Form->StringGrid1->isHidden());
            // A tool that leaves the block alone also leaves the grid, so both "YES" marks from
            // "All" remain.
            QCOMPARE(editor.Marks(), QStringList(2, "YES"));
            QVERIFY(editor.Form->Button1->isEnabled());
        }
    }

    // Start-up shows the stored position and preview choice without writing
    // them back: comments, spelling and line ends stay.
    void activationKeepsTheSettingsFileAsItIs() {
        Editor editor;
        const std::string file = editor.Daten.SettingsFile.FileName();
        // The file has a comment line, spaces around "=", a non-ASCII byte, CR LF line ends and
        // "yes" for ViewArt. Any rewrite would change at least one of these.
        const std::string before =
            "; my map\r\n[Custom]\r\nYPos = 1\xE9\r\nXPos=77\r\nViewArt=yes\r\n";
        WriteText(file, before);
        {
            // The blocker keeps this setChecked from reaching the slot that stores ViewArt.
            // Without it, the file would be written before activation and the comparison below
            // would fail.
            const QSignalBlocker quiet(editor.Form->CheckBox1);
            editor.Form->CheckBox1->setChecked(false);
        }
        editor.Form->FormActivate();
        QCOMPARE(editor.Form->Edit2->text(), QString("77"));
        // "yes" is read as checked, so the box is set during activation even though no write
        // happens.
        QVERIFY(editor.Form->CheckBox1->isChecked());
        QCOMPARE(ReadText(file), before);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
