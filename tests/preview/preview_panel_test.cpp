// The preview panel on the real main window: when a picture is drawn, kept or
// refused, and what Image2 then shows.

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/application_forms.h"
#include "art_fixture.h"
#include "mainwindow/editor_fixture.h"
#include "preview/preview_image.h"

using namespace morvane;
using namespace morvane::test;

namespace {

constexpr uint16_t Wall = 0x0006;    // entry 0x4006: a run-length picture
constexpr uint16_t Floor = 0x0007;   // entry 0x4007: a diamond tile
constexpr uint16_t Nothing = 0x0E5E; // entry 0x4E5E: Offset 0xFFFFFFFF

// Grid rows 1..4: Wall, Floor, Nothing, Wall; the next block (Y + 8): Floor, Wall.
const std::vector<StaticRecord> Items = {Item(Wall, 0, 0), Item(Floor, 1, 1), Item(Nothing, 2, 2),
                                         Item(Wall, 3, 3)};

ArtImages PanelArt(uint16_t wallColour = 0x7C00) {
    ArtImages art;
    art.Picture(ItemIdOf(Wall), RunLengthPicture(3, {{{1, {wallColour, 0x001F}}}, {{0, {0}}}}));
    art.Picture(ItemIdOf(Floor), DiamondTile([](int r, int i) { return uint16_t(r * 44 + i); }));
    art.Entry(ItemIdOf(Nothing), 0xFFFFFFFF, 0);
    return art;
}

// A main window with the items listed, the art files named in the settings,
// and the preview box ticked.
struct Panel : Editor {
    ArtImages Art = PanelArt();
    std::string ArtPath = Dir.File("Art.mul");
    std::string ArtIndexPath = Dir.File("Artidx.mul");

    Panel() {
        Art.WriteFiles(ArtIndexPath, ArtPath);
        Daten.WriteString("Files", "Art", ArtPath);
        Daten.WriteString("Files", "Artidx", ArtIndexPath);
        StaticsBuilder statics;
        statics.Block(HomeBlock, Items).Block(HomeBlock + 1, {Item(Floor), Item(Wall)});
        Load(statics);
        SearchAt("1496", "1613");
        Form->CheckBox1->setChecked(true);
    }

    // The picture Image2 shows (null before the first one).
    QImage Shown() const {
        return Form->Image2->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // What Image2 should show for an art entry of the given images.
    static QImage PictureOf(const ArtImages& art, uint16_t graphic) {
        ArtCanvas canvas;
        if (!Decode(art, static_cast<int32_t>(ItemIdOf(graphic)), canvas))
            return {};
        return ToImage(canvas);
    }
    QImage PictureOf(uint16_t graphic) const { return PictureOf(Art, graphic); }

    void Click(int row, int column = 0) {
        TStringGrid& grid = *Form->StringGrid1;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(row, column)).center());
    }
};

} // namespace

class PreviewPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ApplyClassicLook(); }

    void selectionDrawsThePictureWhileTicked() {
        Panel panel;
        QVERIFY(panel.Form->Image2->pixmap().isNull());
        panel.Click(1, 3);
        QCOMPARE(panel.Shown().size(), QSize(121, 225));
        QCOMPARE(panel.Shown(), panel.PictureOf(Wall));
        QCOMPARE(panel.Shown().pixel(1, 0), qRgb(255, 0, 0));
        QCOMPARE(panel.Shown().pixel(0, 1), qRgb(0, 0, 0));
        QCOMPARE(panel.Form->SelectedRow, 1);
        // A key that moves to another row draws that row's item: the tile.
        QTest::keyClick(panel.Form->StringGrid1, Qt::Key_Down);
        QCOMPARE(panel.Form->SelectedRow, 2);
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));
        // An item without a picture keeps the previous one on screen.
        panel.Click(3);
        QCOMPARE(panel.Form->SelectedRow, 3);
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));
        QVERIFY(panel.Messages.Errors.isEmpty());
    }

    void untickedSelectionKeepsThePicture() {
        Panel panel;
        panel.Click(2);
        const QImage floor = panel.Shown();
        panel.Form->CheckBox1->setChecked(false);
        QCOMPARE(panel.Daten.ReadString("Custom", "ViewArt", ""), std::string("0"));
        panel.Click(1);
        QCOMPARE(panel.Form->SelectedRow, 1);
        QCOMPARE(panel.Shown(), floor);
        // Ticking again writes the setting and draws nothing until the next selection.
        panel.Form->CheckBox1->setChecked(true);
        QCOMPARE(panel.Daten.ReadString("Custom", "ViewArt", ""), std::string("1"));
        QCOMPARE(panel.Shown(), floor);
        panel.Click(4);
        QCOMPARE(panel.Shown(), panel.PictureOf(Wall));
    }

    // Whenever the grid is filled again the panel shows the highlighted row's
    // item, and nothing when there is none or the box is unticked.
    void refilledGridShowsTheHighlightedItem() {
        Panel panel;
        QVERIFY(panel.Form->Image2->pixmap().isNull()); // listed before the box was ticked
        panel.SearchAt("1496", "1621");
        QCOMPARE(panel.Form->StringGrid1->currentRow(), 1);
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));
        panel.Click(2);
        panel.SearchAt("1496", "1613"); // the grid stays on row 2: a Floor here too
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));

        // Patch takes the Wall of row 1 out: row 1 is now the Floor.
        panel.Click(1);
        QCOMPARE(panel.Shown(), panel.PictureOf(Wall));
        QTest::keyClick(panel.Form->StringGrid1, Qt::Key_Delete);
        panel.Form->Button1->click();
        QCOMPARE(panel.Form->StringGrid1->currentRow(), 1);
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));

        // The highlighted item has no picture: nothing is shown after a refill.
        panel.Click(2);
        panel.Form->Button2->click();
        QVERIFY(panel.Form->Image2->pixmap().isNull());
        panel.Click(1);
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));
        panel.SearchAt("0", "0"); // no items: the grid is hidden
        QVERIFY(panel.Form->Image2->pixmap().isNull());
        panel.SearchAt("1496", "1613");
        QCOMPARE(panel.Shown(), panel.PictureOf(Floor));
        panel.Form->CheckBox1->setChecked(false);
        panel.SearchAt("1496", "1621");
        QVERIFY(panel.Form->Image2->pixmap().isNull());
        QVERIFY(panel.Messages.Errors.isEmpty());
    }

    // An art file that cannot be opened: the error box once for the paths,
    // then a status-log line per picture until a path changes.
    void artErrorBoxOncePerPath() {
        Panel panel;
        const std::string missing = panel.Dir.File("missing-Art.mul");
        const QString cannot = QString::fromStdString("Cannot open file " + missing);
        panel.Daten.WriteString("Files", "Art", missing);
        panel.SearchAt("1496", "1621"); // the refill tries the Floor
        QCOMPARE(panel.Messages.Errors, QStringList{cannot});
        const qsizetype before = panel.Log().size();
        panel.Click(2);
        QCOMPARE(panel.Form->StringGrid1->currentRow(), 2);
        QCOMPARE(panel.Form->SelectedRow, 2);
        panel.SearchAt("1496", "1613");
        QCOMPARE(panel.Messages.Errors.size(), 1);
        const QStringList lines = panel.LogSince(before);
        QCOMPARE(lines.first(), cannot + ": no picture shown");
        QCOMPARE(lines.last(), cannot + ": no picture shown");
        QVERIFY(panel.Form->Image2->pixmap().isNull());

        // Another path: the box again, and the selection stays.
        panel.Daten.WriteString("Files", "Art", "");
        panel.Click(4);
        QCOMPARE(panel.Messages.Errors, (QStringList{cannot, "Cannot open file "}));
        QCOMPARE(panel.Form->StringGrid1->currentRow(), 2);
        // Mended, then broken again: a new failure gets its box.
        panel.Daten.WriteString("Files", "Art", panel.ArtPath);
        panel.Click(1);
        QCOMPARE(panel.Shown(), panel.PictureOf(Wall));
        panel.Daten.WriteString("Files", "Art", missing);
        panel.Click(4);
        QCOMPARE(panel.Messages.Errors.size(), 3);
    }

    void clickingTheSelectedRowAgainRedraws() {
        Panel panel;
        panel.Click(1);
        QCOMPARE(panel.Shown().pixel(1, 0), qRgb(255, 0, 0));
        // The art file changes under the editor: the same row clicked again
        // reads it anew (nothing is kept between two pictures).
        ArtImages green = PanelArt(0x03E0);
        green.WriteFiles(panel.ArtIndexPath, panel.ArtPath);
        panel.Click(1, 4);
        QCOMPARE(panel.Form->SelectedRow, 1);
        QCOMPARE(panel.Shown(), Panel::PictureOf(green, Wall));
        QCOMPARE(panel.Shown().pixel(1, 0), qRgb(0, 255, 0));
    }

    void anArtFileThatCannotBeOpenedStopsTheSelection() {
        Panel panel;
        panel.Click(2);
        const QImage floor = panel.Shown();
        TStringGrid& grid = *panel.Form->StringGrid1;

        panel.Daten.WriteString("Files", "Art", "");
        panel.Click(4);
        QCOMPARE(panel.Messages.Errors, QStringList{"Cannot open file "});
        QCOMPARE(grid.currentRow(), 2);
        QCOMPARE(panel.Form->SelectedRow, 2);
        QCOMPARE(panel.Shown(), floor);

        // The art data file opens, the index file does not: its path is named.
        const std::string missing = panel.Dir.File("missing-Artidx.mul");
        panel.Daten.WriteString("Files", "Art", panel.ArtPath);
        panel.Daten.WriteString("Files", "Artidx", missing);
        QVERIFY(!grid.SelectCell(0, 1));
        QCOMPARE(panel.Messages.Errors.last(),
                 QString::fromStdString("Cannot open file " + missing));
        QCOMPARE(panel.Form->SelectedRow, 2);
        QCOMPARE(panel.Shown(), floor);

        // Unticked, selection works without the art files.
        panel.Form->CheckBox1->setChecked(false);
        panel.Click(4);
        QCOMPARE(grid.currentRow(), 4);
        QCOMPARE(panel.Form->SelectedRow, 4);
        QCOMPARE(panel.Messages.Errors.size(), 2);
        QCOMPARE(panel.Shown(), floor);
    }
};

QTEST_MAIN(PreviewPanelTest)
#include "preview_panel_test.moc"
