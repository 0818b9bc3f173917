// The map window beside the real main window, offscreen: the first picture,
// the outline, a click that searches, dragging and zooming, redrawn blocks,
// what it says without colours, and the place it remembers.

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../mainwindow/editor_fixture.h"
#include "app/application_forms.h"
#include "overview/map_view.h"
#include "overview/map_window.h"
#include "overview/overview_image.h"
#include "overview_fixture.h"
#include "widgets/setting_fields.h"

using namespace morvane;
using namespace morvane::test;

namespace {

constexpr uint16_t Brown = Rgb15(16, 8, 1);
constexpr uint16_t Blue = Rgb15(0, 0, 31);
constexpr uint32_t TownBlock = 187 * 512 + 201; // X 1496-1503, Y 1608-1615

// The main window with statics loaded and a map window connected to it.
struct MapFixture {
    Editor Main;
    TMapWindow Map{Main.Form->Store(), Main.Daten, Main.Messages};

    explicit MapFixture(bool radarColors = true) {
        StaticsBuilder statics;
        statics.Block(TownBlock, {{1, 0, 0, 0, 0}, {2, 3, 4, 5, 0}});
        statics.Block(FirstMap.BlockNumber(6143, 4095), {{2, 7, 7, 0, 0}});
        if (radarColors) {
            const std::string radar = Main.Dir.File("radarcol.mul");
            WriteBytes(radar, RadarFile({{1, Brown}, {2, Blue}}, 2));
            Main.Daten.WriteString("Files", "Radarcol", radar);
        }
        ConnectMapWindow(*Main.Form, Map);
        Main.Load(statics);
    }

    TMapView& View() { return *Map.MapView; }
    // A stored place that opens the window at its smallest size.
    void StoreSmallestPlace() {
        for (const auto& [key, value] :
             {std::pair{"Left", "0"}, {"Top", "0"}, {"Width", "320"}, {"Height", "240"}})
            Main.Daten.WriteString("Map", key, value);
    }
    // The colour drawn for a cell, as the screen image holds it.
    QRgb Drawn(QPoint cell) {
        return View().Screen().pixel(View().ScreenRectOf(cell).topLeft()) & 0xFFFFFF;
    }
    void ShowAndWait() {
        Map.ShowMap();
        QTRY_VERIFY_WITH_TIMEOUT(Map.HasPicture(), 20000);
        View().viewport()->repaint();
    }
    // Zooms in to 4 screen pixels per cell around the cell.
    void ZoomInOn(QPoint cell) {
        View().SetZoomLevel(TMapView::NearestZoom, QPoint(0, 0));
        View().CenterOn(cell);
        View().viewport()->repaint();
    }
};

QRgb Screen(uint16_t color) {
    return ScreenColor(color) & 0xFFFFFF;
}

} // namespace

class MapWindowTest : public QObject {
    Q_OBJECT
private slots:
    void drawsTheMapAtOneToEightFirst() {
        MapFixture fixture;
        fixture.Map.ShowMap();
        QVERIFY(fixture.Map.isVisible());
        QCOMPARE(fixture.Map.windowTitle(), QString("Map"));
        QVERIFY(fixture.Map.IsDrawing() || fixture.Map.HasPicture());
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Map.HasPicture(), 20000);
        QVERIFY(!fixture.Map.Progress->isVisible());
        fixture.View().viewport()->repaint();

        QCOMPARE(fixture.View().ZoomLevel(), -3);
        // One screen pixel per block: the block's highest item.
        QCOMPARE(fixture.Drawn(QPoint(1496, 1608)), Screen(Blue));
        QCOMPARE(fixture.Drawn(QPoint(6143, 4095)), Screen(Blue));
        QCOMPARE(fixture.Drawn(QPoint(1488, 1608)), qRgb(0, 0, 0) & 0xFFFFFF);

        // Closer in, cell by cell.
        fixture.ZoomInOn(QPoint(1496, 1608));
        QCOMPARE(fixture.View().ZoomLevel(), 2);
        QCOMPARE(fixture.View().ScreenRectOf(QPoint(1496, 1608)).size(), QSize(4, 4));
        QCOMPARE(fixture.Drawn(QPoint(1496, 1608)), Screen(Brown));
        QCOMPARE(fixture.Drawn(QPoint(1499, 1612)), Screen(Blue));
        QCOMPARE(fixture.Drawn(QPoint(1497, 1608)), qRgb(0, 0, 0) & 0xFFFFFF);
        QVERIFY(fixture.Main.Messages.Errors.isEmpty());
    }

    // On start the fields show the position stored in the settings file
    // without a change signal: the map opens on that position all the same.
    void opensOnThePositionShownFromTheSettings() {
        MapFixture fixture;
        ShowSetting(fixture.Main.Form->Edit1, "6143", true);
        ShowSetting(fixture.Main.Form->Edit2, "4095", true);
        emit fixture.Main.Form->MapRequested();
        QCOMPARE(fixture.View().MarkedCell(), std::optional(QPoint(6143, 4095)));
    }

    // In a window smaller than the map, the map opens on the outlined block;
    // a position typed outside the view brings its block into view, and one
    // inside it leaves the map where it is.
    void keepsTheOutlinedBlockInView() {
        MapFixture fixture;
        fixture.StoreSmallestPlace();
        fixture.Main.Form->Edit1->setText("6000");
        fixture.Main.Form->Edit2->setText("4000");
        fixture.ShowAndWait();
        TMapView& view = fixture.View();
        const auto shown = [&view](QPoint cell) {
            return view.viewport()->rect().contains(view.ScreenRectOf(cell));
        };
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        QVERIFY(shown(QPoint(6000, 4000)));

        fixture.Main.Form->Edit1->setText("8");
        fixture.Main.Form->Edit2->setText("8");
        QVERIFY(shown(QPoint(8, 8)));

        const int scrolled = view.horizontalScrollBar()->value();
        const std::optional<QPoint> near = view.CellAt(view.viewport()->rect().center());
        QVERIFY(near);
        fixture.Main.Form->Edit1->setText(QString::number(near->x()));
        fixture.Main.Form->Edit2->setText(QString::number(near->y()));
        QCOMPARE(view.MarkedCell(), near);
        QCOMPARE(view.horizontalScrollBar()->value(), scrolled);
    }

    void outlinesTheBlockOfThePositionFields() {
        MapFixture fixture;
        fixture.ShowAndWait();
        fixture.Main.Form->Edit1->setText("1500");
        fixture.Main.Form->Edit2->setText("1610");
        QCOMPARE(fixture.View().MarkedCell(), std::optional(QPoint(1500, 1610)));
        fixture.Main.Form->Edit1->setText("-8");
        QCOMPARE(fixture.View().MarkedCell(), std::nullopt);
        fixture.Main.Form->Edit1->setText("6143");
        fixture.Main.Form->Edit2->setText("4096");
        QCOMPARE(fixture.View().MarkedCell(), std::nullopt);
        fixture.Main.Form->Edit2->setText("4095");
        QCOMPARE(fixture.View().MarkedCell(), std::optional(QPoint(6143, 4095)));

        // The outline is drawn around the block, not into the picture.
        fixture.Main.Form->Edit1->setText("1496");
        fixture.Main.Form->Edit2->setText("1608");
        fixture.ZoomInOn(QPoint(1500, 1612));
        const QImage shown = fixture.View().viewport()->grab().toImage();
        const QRect block(fixture.View().ScreenRectOf(QPoint(1496, 1608)).topLeft(), QSize(32, 32));
        QCOMPARE(shown.pixel(block.left() - 1, block.center().y()) & 0xFFFFFF,
                 qRgb(255, 230, 0) & 0xFFFFFF);
        QCOMPARE(shown.pixel(block.right() + 1, block.center().y()) & 0xFFFFFF,
                 qRgb(255, 230, 0) & 0xFFFFFF);
        QCOMPARE(shown.pixel(block.topLeft()) & 0xFFFFFF, Screen(Brown));
    }

    void aClickSearchesThatCellADragDoesNot() {
        MapFixture fixture;
        fixture.ShowAndWait();
        fixture.ZoomInOn(QPoint(1499, 1612));
        QWidget* viewport = fixture.View().viewport();
        const QPoint at = fixture.View().ScreenRectOf(QPoint(1499, 1612)).center();
        const auto before = fixture.Main.Log().size();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(fixture.Main.Form->Edit1->text(), QString("1499"));
        QCOMPARE(fixture.Main.Form->Edit2->text(), QString("1612"));
        QVERIFY(fixture.Main.LogSince(before).contains("BlockNumber : 95945"));
        QCOMPARE(fixture.Main.Form->StringGrid1->RowCount(), 3);
        QCOMPARE(fixture.Main.Cell(1, 2), QString("1499"));
        QCOMPARE(fixture.View().MarkedCell(), std::optional(QPoint(1499, 1612)));

        // Dragging pans and searches nothing.
        const int scrolled = fixture.View().horizontalScrollBar()->value();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, at + QPoint(40, 0),
                         viewport->mapToGlobal(at + QPoint(40, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 0));
        QCOMPARE(fixture.View().horizontalScrollBar()->value(), scrolled - 40);
        QCOMPARE(fixture.Main.Form->Edit1->text(), QString("1499"));
        QCOMPARE(fixture.Main.LogSince(before).count("BlockNumber : 95945"), 1);
    }

    void theWheelZoomsAroundThePointer() {
        MapFixture fixture;
        fixture.ShowAndWait();
        TMapView& view = fixture.View();
        const QPoint at = view.ScreenRectOf(QPoint(1496, 1608)).topLeft();
        const std::optional<QPoint> under = view.CellAt(at);
        QVERIFY(under.has_value());
        for (int level = -2; level <= TMapView::NearestZoom + 1; ++level) {
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
            QCOMPARE(view.ZoomLevel(), std::min(level, int{TMapView::NearestZoom}));
            // The cell under the pointer stays there (to the precision of the coarser zoom).
            const std::optional<QPoint> now = view.CellAt(at);
            QVERIFY(now.has_value());
            QVERIFY2((*now - *under).manhattanLength() <= 16,
                     qPrintable(QString("%1,%2").arg(now->x()).arg(now->y())));
        }
        QVERIFY(fixture.Map.StatusLine->text().contains("4:1"));
    }

    void redrawsTheBlocksThatChange() {
        MapFixture fixture;
        fixture.ShowAndWait();
        fixture.ZoomInOn(QPoint(1499, 1612));
        QCOMPARE(fixture.Drawn(QPoint(1499, 1612)), Screen(Blue));
        // Patch the block down to its first item, as the editor does.
        fixture.Main.SearchAt("1499", "1612");
        fixture.Main.Form->StringGrid1->SetCells(5, 2, "YES");
        fixture.Main.Form->Button1->click(); // the store names the block it changed
        QCOMPARE(fixture.Drawn(QPoint(1499, 1612)), qRgb(0, 0, 0) & 0xFFFFFF);
        QCOMPARE(fixture.Drawn(QPoint(1496, 1608)), Screen(Brown));
        // Seen from afar the block now takes the colour of what is left.
        fixture.View().SetZoomLevel(TMapView::FirstZoom, QPoint(0, 0));
        fixture.View().viewport()->repaint();
        QCOMPARE(fixture.Drawn(QPoint(1496, 1608)), Screen(Brown));
    }

    void aLoadDrawsEverythingAgain() {
        MapFixture fixture;
        fixture.ShowAndWait();
        StaticsBuilder other;
        other.Block(0, {{1, 0, 0, 0, 0}});
        fixture.Main.Load(other);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Map.HasPicture() && !fixture.Map.IsDrawing(), 20000);
        fixture.View().viewport()->repaint();
        QCOMPARE(fixture.Drawn(QPoint(0, 0)), Screen(Brown));
        QCOMPARE(fixture.Drawn(QPoint(1496, 1608)), qRgb(0, 0, 0) & 0xFFFFFF);
    }

    // The picture drawn again for the same map keeps the zoom and the place
    // the user was looking at.
    void drawnAgainItKeepsThePlace_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("Load") << true;
        QTest::newRow("other colours") << false;
    }

    void drawnAgainItKeepsThePlace() {
        QFETCH(bool, reload);
        MapFixture fixture;
        fixture.ShowAndWait();
        fixture.ZoomInOn(QPoint(1499, 1612));
        TMapView& view = fixture.View();
        const QPoint scrolled(view.horizontalScrollBar()->value(),
                              view.verticalScrollBar()->value());
        QVERIFY(scrolled.x() > 0 && scrolled.y() > 0);
        // The cell in the view's top left corner (the view's size may change
        // as its scroll bars come and go).
        const std::optional<QPoint> topLeft = view.CellAt(QPoint(0, 0));
        QVERIFY(topLeft.has_value());
        if (reload) {
            StaticsBuilder other;
            other.Block(TownBlock, {{2, 0, 0, 0, 0}});
            fixture.Main.Load(other);
        } else {
            const std::string radar = fixture.Main.Dir.File("radarcol2.mul");
            WriteBytes(radar, RadarFile({{1, Blue}, {2, Brown}}, 2));
            fixture.Main.Daten.WriteString("Files", "Radarcol", radar);
            fixture.Map.ShowMap();
        }
        QVERIFY(!fixture.Map.HasPicture());
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Map.HasPicture() && !fixture.Map.IsDrawing(), 20000);
        view.viewport()->repaint();
        QCOMPARE(view.ZoomLevel(), int{TMapView::NearestZoom});
        QCOMPARE(QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()),
                 scrolled);
        QCOMPARE(view.CellAt(QPoint(0, 0)), topLeft);
        // Drawn anew: graphic 2 in the loaded block, or graphic 1 now blue.
        QCOMPARE(fixture.Drawn(QPoint(1496, 1608)), Screen(Blue));
    }

    void saysWhatItNeedsAndPointsToOptions() {
        MapFixture fixture(false);
        fixture.Map.ShowMap();
        QVERIFY(fixture.Map.Message->isVisible());
        QVERIFY(fixture.Map.Message->text().contains("\"Options\""));
        QVERIFY(fixture.Map.Message->text().contains("radarcol.mul"));
        QVERIFY(fixture.Map.OptionsButton->isVisible());
        QVERIFY(!fixture.Map.HasPicture());
        // Every wrapped line of it shows.
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.Map));
        QVERIFY(fixture.Map.Message->height() >=
                fixture.Map.Message->heightForWidth(fixture.Map.Message->width()));

        // A radar colour file that cannot be read says so.
        fixture.Main.Daten.WriteString("Files", "Radarcol", fixture.Main.Dir.File("gone.mul"));
        fixture.Map.ShowMap();
        QVERIFY(fixture.Map.Message->text().contains("Cannot open file"));

        // "Options..." opens the options dialog; closed, the map is tried again.
        QSignalSpy options(&fixture.Map, &TMapWindow::OptionsRequested);
        fixture.Map.OptionsButton->click();
        QCOMPARE(options.count(), 1);
        const std::string radar = fixture.Main.Dir.File("radarcol.mul");
        WriteBytes(radar, RadarFile({{1, Brown}}, 1));
        fixture.Main.Daten.WriteString("Files", "Radarcol", radar);
        fixture.Map.ShowMap();
        QVERIFY(!fixture.Map.Message->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Map.HasPicture(), 20000);
    }

    void remembersItsPlaceInSectionMap() {
        const QRect place(40, 50, 520, 380);
        TempDir dir;
        TDaten settings(dir.Path().string());
        RecordingMessages messages;
        StaticsStore store;
        {
            TMapWindow map(store, settings, messages);
            map.ShowMap();
            // The first time: on the screen, at the size it can take.
            QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(map.geometry()));
            map.setGeometry(place);
            map.hide();
        }
        QCOMPARE(settings.ReadInteger("Map", "Left", -1), place.left());
        QCOMPARE(settings.ReadInteger("Map", "Top", -1), place.top());
        QCOMPARE(settings.ReadInteger("Map", "Width", -1), place.width());
        QCOMPARE(settings.ReadInteger("Map", "Height", -1), place.height());
        TMapWindow again(store, settings, messages);
        again.ShowMap();
        QCOMPARE(again.geometry(), place);
        QVERIFY(messages.Errors.isEmpty());

        // A place on no screen is not taken.
        settings.WriteString("Map", "Left", "-30000");
        TMapWindow lost(store, settings, messages);
        lost.ShowMap();
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(lost.geometry()));
    }

    // Without a stored place the window opens beside the main window, as
    // wide as the room there allows, and covers it only when neither side has
    // room for the window at its smallest.
    void firstPlaceIsBesideTheMainWindow_data() {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("covers");
        QTest::newRow("right, narrower") << QRect(0, 0, 1920, 1080) << QRect(686, 334, 550, 412)
                                         << QRect(1243, 334, 668, 600) << false;
        QTest::newRow("right, smallest width")
            << QRect(0, 0, 1600, 1000) << QRect(526, 284, 550, 412) << QRect(1083, 284, 508, 600)
            << false;
        QTest::newRow("right, on a 1280-pixel screen")
            << QRect(0, 0, 1280, 900) << QRect(365, 234, 550, 412) << QRect(922, 234, 349, 600)
            << false;
        QTest::newRow("right, whole") << QRect(0, 0, 2560, 1440) << QRect(100, 200, 550, 412)
                                      << QRect(657, 200, 800, 600) << false;
        QTest::newRow("left") << QRect(0, 0, 1600, 1000) << QRect(1000, 284, 550, 412)
                              << QRect(192, 284, 800, 600) << false;
        QTest::newRow("neither side") << QRect(0, 0, 1024, 768) << QRect(237, 178, 550, 412)
                                      << QRect(215, 127, 800, 600) << true;
    }

    void firstPlaceIsBesideTheMainWindow() {
        QFETCH(QRect, room);
        QFETCH(QRect, owner);
        QFETCH(QRect, place);
        QFETCH(bool, covers);
        const QRect first = TMapWindow::FirstPlace(room, owner);
        QCOMPARE(first, place);
        QVERIFY(room.contains(first));
        QCOMPARE(first.intersects(owner), covers);
    }

    // At its smallest the window still shows its status texts whole: the one
    // beside the progress bar while the first picture is drawn, and the
    // longest place under the pointer.
    void statusTextsFitTheSmallestWindow() {
        MapFixture fixture;
        fixture.StoreSmallestPlace();
        QLabel& status = *fixture.Map.StatusLine;
        const auto fits = [&status] {
            status.parentWidget()->layout()->activate();
            return status.width() >= status.fontMetrics().horizontalAdvance(status.text());
        };
        fixture.Map.ShowMap();
        QCOMPARE(fixture.Map.size(), fixture.Map.minimumSize());
        QVERIFY(fixture.Map.IsDrawing());
        QVERIFY(fixture.Map.Progress->isVisible());
        QVERIFY2(fits(), qPrintable(status.text()));

        QTRY_VERIFY_WITH_TIMEOUT(fixture.Map.HasPicture() && !fixture.Map.IsDrawing(), 20000);
        TMapView& view = fixture.View();
        view.SetZoomLevel(TMapView::FarthestZoom, QPoint(0, 0));
        view.CenterOn(QPoint(6143, 4095));
        const QPoint at = view.ScreenRectOf(QPoint(6143, 4095)).center();
        QMouseEvent hover(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &hover);
        // As long as a place's text gets on the first map.
        QVERIFY2(QRegularExpression(R"(^X \d{4}  Y \d{4}  \(block \d{6}\)    Zoom 1:16$)")
                     .match(status.text())
                     .hasMatch(),
                 qPrintable(status.text()));
        QVERIFY2(fits(), qPrintable(status.text()));
    }

    void ctrlMOpensTheMap() {
        MapFixture fixture;
        QSignalSpy asked(fixture.Main.Form.get(), &TForm1::MapRequested);
        fixture.Main.Form->show();
        QVERIFY(QTest::qWaitForWindowActive(fixture.Main.Form.get()));
        QTest::keyClick(fixture.Main.Form.get(), Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(asked.count(), 1);
        QVERIFY(fixture.Map.isVisible());
        QVERIFY(fixture.Main.Form->Button2->toolTip().contains("Ctrl+M"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Map.HasPicture(), 20000);
        // Escape closes it again.
        QTest::keyClick(&fixture.Map, Qt::Key_Escape);
        QVERIFY(!fixture.Map.isVisible());
    }
};

QTEST_MAIN(MapWindowTest)
#include "map_window_test.moc"
