// Search, the item grid, removal marks and Patch, end to end through the
// main window: Load -> Search -> mark -> Patch -> Save.

#include <QScrollBar>
#include <QTest>

#include "app/application_forms.h"
#include "editor_fixture.h"

using namespace morvane;
using namespace morvane::test;

namespace {

// Five items of the home block: IDs 16390, 16391, 16390, 20062, 16390.
const std::vector<StaticRecord> HomeItems = {
    Item(0x0006, 0, 0, 0, 0), Item(0x0007, 1, 2, 5, 0), Item(0x0006, 2, 3, -3, 7),
    Item(0x0E5E, 3, 7, -1, 33333), Item(0x0006, 7, 7, 127, 65535)};

// Puts HomeItems into HomeBlock and nothing else, so every test that loads it lists five records,
// 35 bytes at offset 0.
StaticsBuilder HomeMap() {
    StaticsBuilder statics;
    statics.Block(HomeBlock, HomeItems);
    return statics;
}

// Selects a data row as a click on it would.
void SelectRow(Editor& editor, int row) {
    // QVERIFY inside a helper only returns from the helper on failure; the calling test goes on,
    // but the failure is still recorded.
    QVERIFY(editor.Form->StringGrid1->SelectCell(0, row));
}

} // namespace

class BlockEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ApplyClassicLook(); }

    // 1496, 1613 lies in block 187 * 512 + 201 = 95945: X and Y are divided by 8, and each step of
    // the X quotient moves 512 blocks on.
    void searchListsTheBlock() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        // Counts the log lines first so that only what this Search writes is compared.
        const qsizetype before = editor.Log().size();
        editor.SearchAt("1496", "1613");
        // Datasize 35 is five records of 7 bytes each.
        QCOMPARE(editor.LogSince(before),
                 (QStringList{"Analysing.............", "BlockNumber : 95945", "Dataposition : 0",
                              "Datasize : 35", "5 Items found"}));
        QCOMPARE(editor.Form->CurrentBlock, HomeBlock);
        TStringGrid& grid = *editor.Form->StringGrid1;
        // Six rows: the header row plus one per record.
        QCOMPARE(grid.RowCount(), 6);
        QCOMPARE(grid.FixedRows(), 1);
        QStringList header;
        for (int column = 0; column < 6; ++column)
            header << editor.Cell(column, 0);
        QCOMPARE(header, (QStringList{"ID", "X", "Y", "Z", "Color", "Remove"}));
        // Row 4 holds the fourth record: ID 0x0E5E + 16384 = 20062, X 1496 + 3 = 1499, Y 1608 + 7
        // = 1615, where 1608 = 201 * 8 is the block's first Y.
        QStringList row4;
        for (int column = 0; column < 6; ++column)
            row4 << editor.Cell(column, 4);
        QCOMPARE(row4, (QStringList{"20062", "1499", "1615", "-1", "33333", "NO"}));
        // Every record starts unmarked.
        QCOMPARE(editor.Marks(), QStringList(5, "NO"));
        // The header cannot be selected; the grid highlights row 1 without
        // reporting it.
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(editor.Form->SelectedRow, 0);
        QVERIFY(!grid.SelectCell(0, 0));
        QVERIFY(!(grid.item(0, 0)->flags() & Qt::ItemIsSelectable));
        // Any X of the block column lists the same block.
        editor.SearchAt("1503", "1613");
        // 1503 is the last X of block column 187 and 1504 the first of column 188, which is 512
        // blocks on.
        QCOMPARE(editor.Form->CurrentBlock, HomeBlock);
        editor.SearchAt("1504", "1613");
        QCOMPARE(editor.Form->CurrentBlock, HomeBlock + 512);
    }

    // The header row stays at the top, 16 pixels high, however far a long
    // block is scrolled; the last row can be scrolled fully into view.
    void headerRowStaysInViewWhileScrolling() {
        // 182 records, more than the grid shows at once, so End must scroll.
        Editor editor;
        std::vector<StaticRecord> many;
        // X offsets cycle through 0 to 7 so every record stays inside the block.
        for (int i = 0; i < 182; ++i)
            many.push_back(Item(static_cast<uint16_t>(i), static_cast<uint8_t>(i % 8)));
        StaticsBuilder statics;
        statics.Block(HomeBlock, many);
        editor.Form->show();
        // Waits for the one message that showing the window produces, before the statics are
        // loaded.
        QTRY_COMPARE(editor.Messages.Messages.size(), size_t{1});
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        TStringGrid& grid = *editor.Form->StringGrid1;
        // The grid's frame and the row above the scrolled rows.
        const int header = grid.frameWidth() + TStringGrid::RowHeight;
        QCOMPARE(grid.viewport()->y(), header);
        const QRect band(0, 0, grid.width(), header);
        // Captured before scrolling, as the picture the band must still show afterwards.
        const QImage top = grid.grab(band).toImage();

        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End);
        // Row 182 is the last data row, since row 0 is the header.
        QCOMPARE(grid.currentRow(), 182);
        QVERIFY(grid.verticalScrollBar()->value() > 0);
        QCOMPARE(grid.grab(band).toImage(), top);
        // The last row's rectangle must lie wholly inside the viewport, not cut off at the bottom.
        const QRect last = grid.visualRect(grid.model()->index(182, 0));
        QVERIFY(last.top() >= 0 && last.bottom() < grid.viewport()->height());
        // Row 0 keeps its texts for every reader.
        QCOMPARE(editor.Cell(0, 0), QString("ID"));
        QCOMPARE(editor.Cell(5, 0), QString("Remove"));
    }

    // While the grid has the keyboard focus its current row is framed; the
    // frame follows the row and goes with the focus.
    void focusedRowIsShown() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.Form->show();
        // Waits for the one message that showing the window produces, so it is not counted later.
        QTRY_COMPARE(editor.Messages.Messages.size(), size_t{1});
        editor.SearchAt("1496", "1613");
        TStringGrid& grid = *editor.Form->StringGrid1;
        // Row 2 becomes current before the focus moves, so both pictures show it highlighted and
        // differ only by the focus frame.
        SelectRow(editor, 2);
        editor.Form->Edit1->setFocus();
        // Focus changes arrive through the event loop, hence QTRY_VERIFY rather than a single
        // check.
        QTRY_VERIFY(!grid.hasFocus());
        const QImage unfocused = grid.viewport()->grab().toImage();
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());
        const QImage focused = grid.viewport()->grab().toImage();
        // Row 2's band spans from its first cell to its sixth.
        const QRect row2 = grid.visualRect(grid.model()->index(2, 0))
                               .united(grid.visualRect(grid.model()->index(2, 5)));
        // A frame must appear somewhere; the loop after it allows a difference only within row 2
        // and one pixel line above and below it, and a failing line reports its y.
        QVERIFY(focused != unfocused);
        // Only the current row's area changes.
        for (int y = 0; y < focused.height(); ++y)
            if (y < row2.top() - 1 || y > row2.bottom() + 1)
                QVERIFY2(focused.copy(0, y, focused.width(), 1) ==
                             unfocused.copy(0, y, unfocused.width(), 1),
                         qPrintable(QString::number(y)));
    }

    void emptyBlockHidesTheGridAndKeepsItsRows() {
        Editor editor;
        StaticsBuilder statics;
        // Block 0 has no records; HomeBlock + 1, at Y 1616 to 1623, holds two.
        statics.Block(HomeBlock, HomeItems).Block(HomeBlock + 1, {Item(1), Item(2)});
        editor.Load(statics);
        // The first Search of an empty block writes the header into the only row.
        editor.SearchAt("0", "0");
        // Block 0 has no entry: the grid is hidden and keeps its single row.
        QVERIFY(editor.Form->StringGrid1->isHidden());
        QCOMPARE(editor.Form->StringGrid1->RowCount(), 1);
        QCOMPARE(editor.Cell(5, 0), QString("Remove"));
        QCOMPARE(editor.Log().last(), QString("There are no static items in this area"));
        // An empty entry logs its position as 4294967295, the all-ones 32-bit value.
        QVERIFY(editor.Log().contains("Dataposition : 4294967295"));

        editor.SearchAt("1496", "1613");
        // 8, 8 is block 513, also empty: the grid hides but keeps the six rows of the previous
        // listing.
        editor.SearchAt("8", "8");
        QVERIFY(editor.Form->StringGrid1->isHidden());
        QCOMPARE(editor.Form->StringGrid1->RowCount(), 6);
        // 1621 / 8 = 202, so this lists HomeBlock + 1: two records, three rows, grid shown again.
        editor.SearchAt("1496", "1621");
        QVERIFY(!editor.Form->StringGrid1->isHidden());
        QCOMPARE(editor.Form->StringGrid1->RowCount(), 3);
    }

    // Each row is one position off the map: 6144 and 4096 are the first X and Y past its edges,
    // and -8 is below zero.
    void outsideTheMapListsNothing_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::newRow("X past the edge") << "6144"
                                         << "0";
        QTest::newRow("Y past the edge") << "0"
                                         << "4096";
        QTest::newRow("negative") << "-8"
                                  << "0";
    }

    void outsideTheMapListsNothing() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        // A valid listing first, so the checks show that an off-map Search hides the grid and
        // disables Patch, not merely that they start so.
        editor.SearchAt("1496", "1613");
        const qsizetype before = editor.Log().size();
        editor.SearchAt(x, y);
        const QStringList lines = editor.LogSince(before);
        // Only two lines: no block number, position or size is logged for an off-map Search.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("Analysing............."));
        QVERIFY(lines[1].contains("outside the map"));
        QVERIFY(editor.Form->StringGrid1->isHidden());
        QVERIFY(!editor.Form->Button1->isEnabled());
        // No error box: an off-map position is reported in the log only.
        QVERIFY(editor.Messages.Errors.isEmpty());
    }

    void shorterListMovesTheSelectionToItsLastRow() {
        Editor editor;
        std::vector<StaticRecord> ten;
        for (uint8_t i = 0; i < 10; ++i)
            ten.push_back(Item(i, i % 8));
        StaticsBuilder statics;
        // Ten records in HomeBlock, three in HomeBlock + 1.
        statics.Block(HomeBlock, ten).Block(HomeBlock + 1, {Item(1), Item(2), Item(3)});
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        SelectRow(editor, 8);
        QCOMPARE(editor.Form->SelectedRow, 8);
        editor.SearchAt("1496", "1621");
        // The new listing has data rows 1 to 3, so the selection at row 8 moves to row 3, its
        // last.
        QCOMPARE(editor.Form->SelectedRow, 3);
        QCOMPARE(editor.Form->StringGrid1->currentRow(), 3);
    }

    void selectionThatCannotDrawStaysPut() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        SelectRow(editor, 2);
        editor.Form->CheckBox1->setChecked(true); // the "Art" path is empty
        // With the box ticked, selecting a row needs a file from the empty path; it cannot be
        // opened, so the selection is refused and one error box appears.
        QVERIFY(!editor.Form->StringGrid1->SelectCell(0, 4));
        QCOMPARE(editor.Messages.Errors, QStringList{"Cannot open file "});
        QCOMPARE(editor.Form->SelectedRow, 2);
        QCOMPARE(editor.Form->StringGrid1->currentRow(), 2);
        // The box came once for this path: a click on another row now moves
        // there and says in the log that no picture is shown.
        TStringGrid& grid = *editor.Form->StringGrid1;
        // Clicks the middle of row 5's second cell through the viewport, as a user would.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(5, 1)).center());
        QCOMPARE(editor.Messages.Errors.size(), 1);
        QCOMPARE(grid.currentRow(), 5);
        QCOMPARE(editor.Form->SelectedRow, 5);
        QCOMPARE(editor.Log().last(), QString("Cannot open file : no picture shown"));
        // Unticked, selection works without art files and says nothing.
        editor.Form->CheckBox1->setChecked(false);
        const qsizetype before = editor.Log().size();
        // Up from row 5 goes to row 4; the log must not grow.
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(editor.Form->SelectedRow, 4);
        QCOMPARE(editor.Messages.Errors.size(), 1);
        QCOMPARE(editor.Log().size(), before);
    }

    // Button3 marks every row with the selected row's ID and Button4 unmarks every row with it;
    // Button14 marks all rows, Button15 unmarks all.
    void marks() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        TForm1& form = *editor.Form;
        SelectRow(editor, 3); // ID 16390, also on rows 1 and 5
        form.Button3->click();
        QCOMPARE(editor.Marks(), (QStringList{"YES", "NO", "YES", "NO", "YES"}));
        SelectRow(editor, 2);
        // Row 2 is ID 16391; its mark adds to those set before.
        form.Button3->click();
        QCOMPARE(editor.Marks(), (QStringList{"YES", "YES", "YES", "NO", "YES"}));
        SelectRow(editor, 5);
        // Row 5 is ID 16390 again, so rows 1, 3 and 5 lose their marks and row 2 keeps its own.
        form.Button4->click();
        QCOMPARE(editor.Marks(), (QStringList{"NO", "YES", "NO", "NO", "NO"}));
        // Each of them gives the focus to the grid.
        for (QPushButton* button : {form.Button3, form.Button4, form.Button14, form.Button15}) {
            // Focus is moved away first, so each click must bring it back to the grid.
            form.Edit1->setFocus();
            button->click();
            QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.StringGrid1));
        }
        form.Button14->click();
        QCOMPARE(editor.Marks(), QStringList(5, "YES"));
        form.Button15->click();
        QCOMPARE(editor.Marks(), QStringList(5, "NO"));

        // Double click toggles the highlighted row.
        TStringGrid& grid = *form.StringGrid1;
        SelectRow(editor, 4);
        const QPoint row4 = grid.visualRect(grid.model()->index(4, 0)).center();
        // Aims at the centre of row 4's first cell; the second double click undoes the first.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, row4);
        QCOMPARE(editor.Cell(5, 4), QString("YES"));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, row4);
        QCOMPARE(editor.Cell(5, 4), QString("NO"));

        // Delete and Insert, whatever the modifiers.
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ShiftModifier);
        // Delete marks and Insert unmarks, here with Shift and Control held.
        QCOMPARE(editor.Cell(5, 4), QString("YES"));
        QTest::keyClick(&grid, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(editor.Cell(5, 4), QString("NO"));
        QTest::keyClick(&grid, Qt::Key_Delete);
        // A letter key changes no mark and keeps row 4 current.
        QTest::keyClick(&grid, Qt::Key_A);
        QCOMPARE(editor.Marks(), (QStringList{"NO", "NO", "NO", "YES", "NO"}));
        QCOMPARE(grid.currentRow(), 4);
    }

    // Before a listing, and after a Search that found nothing, no data row is
    // highlighted: single-row operations change nothing.
    void noHighlightedRowNoChange() {
        // No Load: the grid has no listing yet, and the handlers are called directly rather than
        // through clicks.
        Editor editor;
        TForm1& form = *editor.Form;
        form.StringGrid1DblClick();
        form.StringGrid1KeyDown(Qt::Key_Delete);
        form.Button3Click();
        // Button18Click, too, must not act without a row: ListBox1 stays empty and no filter file
        // appears.
        form.Button18Click();
        // Row 0's sixth cell is still empty, so not even the header was written.
        QCOMPARE(editor.Cell(5, 0), QString());
        QCOMPARE(form.ListBox1->count(), 0);
        QVERIFY(!std::filesystem::exists(form.FilterFilePath()));

        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        // The empty block 0 leaves the previous five rows in place but hidden; the handlers must
        // not mark them.
        editor.SearchAt("0", "0");
        form.StringGrid1DblClick();
        form.StringGrid1KeyDown(Qt::Key_Delete);
        QCOMPARE(editor.Marks(), QStringList(5, "NO"));
    }

    // The whole job: Load, Search, mark, Patch, Save; both files checked byte
    // for byte.
    void removeItemsEndToEnd() {
        Editor editor;
        StaticsBuilder statics;
        const uint32_t other = HomeBlock + 3;
        // HomeBlock + 3 is stored first, so the home block's data starts at byte 7, after its one
        // record.
        statics.Block(other, {Item(0x1234, 1, 1)}); // lies first in the data file
        statics.Block(HomeBlock, {Item(0x0000, 1, 2, -128, 1), Item(0xBFFF, 3, 4, 5, 0x8235),
                                  Item(0x0E5E, 7, 0, -1, 33333)});
        // Gives HomeBlock's index entry offset 7, length 21 for its three records, and an Extra of
        // 0xABCD.
        statics.Entry(HomeBlock, 7, 21, 0xABCD); // an Extra that Save drops
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        // IDs are the graphic plus 16384: 0x0000 shows 16384 and 0xBFFF shows 65535; Z -128 is
        // shown signed.
        QCOMPARE(editor.Cell(0, 1), QString("16384"));
        QCOMPARE(editor.Cell(0, 2), QString("65535"));
        QCOMPARE(editor.Cell(3, 1), QString("-128"));

        SelectRow(editor, 3);
        // Marks row 3, the 0x0E5E record, for removal.
        QTest::keyClick(editor.Form->StringGrid1, Qt::Key_Delete);
        const qsizetype before = editor.Log().size();
        editor.Form->Button1->click();
        // Patch writes two records and then lists the block again: it stays at offset 7 and
        // shrinks to 14 bytes.
        QCOMPARE(editor.LogSince(before),
                 (QStringList{"Patching data ......", "Writing 2 items", "Analysing.............",
                              "BlockNumber : 95945", "Dataposition : 7", "Datasize : 14",
                              "2 Items found"}));
        // The fresh listing has two rows, both unmarked.
        QCOMPARE(editor.Marks(), QStringList(2, "NO"));

        // Saves over the loaded files, which are then compared with a pair built from scratch.
        editor.Form->Button21->click();
        QVERIFY2(editor.Messages.Errors.isEmpty(), qPrintable(editor.Messages.Errors.join(";")));
        StaticsBuilder expected;
        expected.Block(HomeBlock, {Item(0x0000, 1, 2, -128, 1), Item(0xBFFF, 3, 4, 5, 0x8235)});
        expected.Block(other, {Item(0x1234, 1, 1)});
        // The expected pair has the home block first and sets no Extra, so the saved files must
        // hold the blocks in that order with the Extra gone.
        QCOMPARE(ReadBytes(editor.IndexPath()), Bytes(expected.Index));
        QCOMPARE(ReadBytes(editor.DataPath()), Bytes(expected.Data));
        // The record with Graphic 0xBFFF went back as FF BF, Z -128 as 0x80.
        const std::vector<uint8_t> data = ReadBytes(editor.DataPath());
        // Byte 4 is the Z of the first record; bytes 7 and 8 are the low and high byte of the
        // second record's graphic.
        QCOMPARE(data[4], uint8_t{0x80});
        QCOMPARE(data[7], uint8_t{0xFF});
        QCOMPARE(data[8], uint8_t{0xBF});
    }

    // With no marks, Patch writes all five records back, and both images must equal the loaded
    // bytes.
    void patchKeepingEverythingRewritesTheSameRecords() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        editor.Form->Button1->click();
        QVERIFY(editor.Log().contains("Writing 5 items"));
        QVERIFY(std::ranges::equal(editor.Form->Store().DataImage(), statics.Data));
        QVERIFY(std::ranges::equal(editor.Form->Store().IndexImage(), statics.Index));
        QCOMPARE(editor.Form->StringGrid1->RowCount(), 6);
    }

    void patchRemovingEverythingEmptiesTheBlock() {
        Editor editor;
        StaticsBuilder statics = HomeMap();
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        // Marks all five, so Patch writes none and the block's entry becomes empty.
        editor.Form->Button14->click();
        editor.Form->Button1->click();
        const QStringList log = editor.Log();
        QVERIFY(log.contains("Writing 0 items"));
        QCOMPARE(log.last(), QString("There are no static items in this area"));
        const IndexEntry entry = editor.Form->Store().Entry(HomeBlock);
        QCOMPARE(entry.Offset, NoValue);
        QCOMPARE(entry.Length, NoValue);
        QVERIFY(editor.Form->StringGrid1->isHidden());
        QVERIFY(!editor.Form->Button1->isEnabled());
        editor.Form->Button21->click();
        // The saved index equals that of an empty builder, and the data file has no bytes.
        QCOMPARE(ReadBytes(editor.IndexPath()), Bytes(StaticsBuilder().Index));
        QVERIFY(ReadBytes(editor.DataPath()).empty());
    }

    void patchPacksKeptRecordsAndLeavesTheRest() {
        Editor editor;
        StaticsBuilder statics;
        // Three records; row 2, the middle one, is marked by calling the Delete handler directly.
        statics.Block(HomeBlock, {Item(1, 1), Item(2, 2), Item(3, 3)});
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        SelectRow(editor, 2);
        editor.Form->StringGrid1KeyDown(Qt::Key_Delete);
        editor.Form->Button1->click();
        const auto image = editor.Form->Store().DataImage();
        // The first 14 bytes of the data image hold the kept first and third records, packed
        // together.
        const std::vector<uint8_t> front(image.begin(), image.begin() + 14);
        std::vector<uint8_t> expected = RecordBytes(Item(1, 1));
        const std::vector<uint8_t> third = RecordBytes(Item(3, 3));
        expected.insert(expected.end(), third.begin(), third.end());
        QCOMPARE(front, expected);
        // Bytes from 14 on are left as loaded, and the entry's length shrinks from 21 to 14.
        QVERIFY(std::equal(image.begin() + 14, image.end(), statics.Data.begin() + 14));
        QCOMPARE(editor.Form->Store().Entry(HomeBlock).Length, 14u);
    }

    void patchFollowsTheListedBlockNotTheFields() {
        Editor editor;
        StaticsBuilder statics;
        // Patch must write the block that was listed, even after the fields have moved on.
        statics.Block(HomeBlock, {Item(1), Item(2)}).Block(HomeBlock + 1, {Item(7), Item(8)});
        editor.Load(statics);
        editor.SearchAt("1496", "1613");
        editor.Form->Button14->click();
        editor.Form->Button11->click(); // moves the fields one block on
        editor.Form->Button1->click();
        QCOMPARE(editor.Form->Store().Entry(HomeBlock).Length, NoValue);
        // HomeBlock + 513, where the fields now point, had no records and still has none;
        // HomeBlock + 1 keeps its two.
        QCOMPARE(editor.Form->Store().RecordCount(HomeBlock + 513), 0u);
        QCOMPARE(editor.Form->Store().RecordCount(HomeBlock + 1), 2u);
        // The listing after Patch follows the moved fields, one X column and one Y row on, so
        // CurrentBlock is HomeBlock + 513.
        QCOMPARE(editor.Form->CurrentBlock, HomeBlock + 513);
    }

    // A listing read before a Load, or before an area erase changed its
    // block, is not written back: also when the newly loaded block has the
    // same Offset, Length and count but other records.
    void staleListingIsRefused() {
        // Reload loads a smaller block, ReloadSameShape one whose index bytes match but whose
        // records differ, and Erase rewrites the loaded block in place, keeping its first two
        // records.
        enum Change { Reload, ReloadSameShape, Erase };
        for (const Change change : {Reload, ReloadSameShape, Erase}) {
            Editor editor;
            StaticsBuilder statics = HomeMap();
            editor.Load(statics);
            editor.SearchAt("1496", "1613");
            // Every record is marked before the change, so a Patch that did run would empty the
            // block.
            editor.Form->Button14->click();
            StaticsBuilder changed;
            if (change == Reload) {
                changed.Block(HomeBlock, {Item(9)});
                editor.Load(changed);
            } else if (change == ReloadSameShape) {
                changed.Block(HomeBlock, {Item(9), Item(10), Item(11), Item(12), Item(13)});
                // Five records of 7 bytes at offset 0 give the same index bytes as HomeMap, so
                // only the data differ.
                QCOMPARE(changed.Index, statics.Index);
                editor.Load(changed);
            } else {
                editor.Form->Store().RewriteBlock(
                    HomeBlock,
                    [](size_t i, const StaticRecord& record) -> std::optional<StaticRecord> {
                        if (i < 2)
                            return record;
                        return std::nullopt;
                    });
            }
            // Copies of both images after the change; a refused Patch must leave them byte for
            // byte as they are.
            const std::vector<uint8_t> index(editor.Form->Store().IndexImage().begin(),
                                             editor.Form->Store().IndexImage().end());
            const std::vector<uint8_t> data(editor.Form->Store().DataImage().begin(),
                                            editor.Form->Store().DataImage().end());
            const qsizetype before = editor.Log().size();
            editor.Form->Button1->click();
            const QStringList lines = editor.LogSince(before);
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QString("Patching data ......"));
            // The second line says that nothing was written; its full text shows on failure.
            QVERIFY2(lines[1].contains("nothing written"), qPrintable(lines[1]));
            QVERIFY(std::ranges::equal(editor.Form->Store().IndexImage(), index));
            QVERIFY(std::ranges::equal(editor.Form->Store().DataImage(), data));
            // A fresh Search makes Patch work again.
            editor.Form->Button2->click();
            // The new Search lists the changed block, so marking all and Patching empties it.
            editor.Form->Button14->click();
            editor.Form->Button1->click();
            QCOMPARE(editor.Form->Store().Entry(HomeBlock).Length, NoValue);
        }
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(BlockEditorTest)
#include "block_editor_test.moc"
