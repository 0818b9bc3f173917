// The filter list: "Add to" and "Execute" on the main window, the filter
// dialog's "Remove" and "OK", and the filter file they read and write.

#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/application_forms.h"
#include "editor_fixture.h"
#include "mainwindow/filter_dialog.h"

using namespace morvane;
using namespace morvane::test;

namespace {

// IDs 16390, 16391, 16390, 16392.
StaticsBuilder HomeMap() {
    StaticsBuilder statics;
    statics.Block(HomeBlock, {Item(6), Item(7), Item(6), Item(8)});
    return statics;
}

struct FilterEditor : Editor {
    TForm4 Filter{Daten, Messages};

    FilterEditor() {
        Form->ConnectDialogs(nullptr, &Filter, nullptr, nullptr, nullptr);
        StaticsBuilder statics = HomeMap();
        Load(statics);
        SearchAt("1496", "1613");
    }
    // The start-up's activation; then "ViewItem" off, as these tests need no art files.
    void Activate() {
        Form->FormActivate();
        Form->CheckBox1->setChecked(false);
    }
    std::string FilterFile() const { return Form->FilterFilePath(); }
    QStringList MainList() const {
        QStringList entries;
        for (int i = 0; i < Form->ListBox1->count(); ++i)
            entries << Form->ListBox1->item(i)->text();
        return entries;
    }
    void AddRow(int row) {
        QVERIFY(Form->StringGrid1->SelectCell(0, row));
        Form->Button18->click();
    }
    // Opens the filter dialog with "Filter"; `inside` runs while it is shown.
    void OpenFilter(const std::function<void()>& inside) {
        QTimer::singleShot(0, &Filter, [this, inside] {
            inside();
            if (Filter.isVisible())
                Filter.reject(); // the close box
        });
        Form->Button19->click();
    }
};

} // namespace

class FilterListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ApplyClassicLook(); }

    void addToWritesTheFileOnEveryClick() {
        FilterEditor editor;
        QVERIFY(!std::filesystem::exists(editor.FilterFile()));
        editor.AddRow(1);
        QCOMPARE(ReadText(editor.FilterFile()), std::string("16390\r\n"));
        // Already there (row 3 has the same ID): nothing appended, file rewritten.
        std::filesystem::remove(editor.FilterFile());
        editor.AddRow(3);
        QCOMPARE(ReadText(editor.FilterFile()), std::string("16390\r\n"));
        editor.AddRow(4);
        QCOMPARE(ReadText(editor.FilterFile()), std::string("16390\r\n16392\r\n"));
        QCOMPARE(editor.MainList(), (QStringList{"16390", "16392"}));
        QCOMPARE(editor.Form->focusWidget(), static_cast<QWidget*>(editor.Form->StringGrid1));
        // Each click says what became of the ID.
        QCOMPARE(
            editor.Log().mid(editor.Log().size() - 3),
            (QStringList{"16390 added to the filter list", "16390 is already on the filter list",
                         "16392 added to the filter list"}));
    }

    void fileReadAtActivationAndWrittenBackWithCrLf() {
        FilterEditor editor;
        // LF, a lone CR, a hand-edited line, and no break after the last line.
        WriteText(editor.FilterFile(), "16391\nwall \r16392");
        editor.Activate();
        QCOMPARE(editor.MainList(), (QStringList{"16391", "wall ", "16392"}));
        editor.AddRow(1);
        QCOMPARE(ReadText(editor.FilterFile()),
                 std::string("16391\r\nwall \r\n16392\r\n16390\r\n"));
    }

    void executeMarksListedIds() {
        FilterEditor editor;
        WriteText(editor.FilterFile(), "16392\r\n 16390\r\n16392\r\nabc\r\n");
        editor.Activate();
        QVERIFY(editor.Form->StringGrid1->SelectCell(0, 2));
        editor.Form->StringGrid1KeyDown(Qt::Key_Delete); // a YES that Execute must keep
        editor.Form->Button17->click();
        QCOMPARE(editor.Marks(), (QStringList{"NO", "YES", "NO", "YES"}));
        QCOMPARE(ReadText(editor.FilterFile()), std::string("16392\r\n 16390\r\n16392\r\nabc\r\n"));
        // Row 4 matched once although its ID is listed twice; row 2 was
        // marked by hand, not by the list.
        QCOMPARE(editor.Log().last(), QString("1 rows marked by the filter list"));

        FilterEditor empty;
        empty.Form->Button17->click();
        QCOMPARE(empty.Marks(), QStringList(4, "NO"));
        QCOMPARE(empty.Log().last(), QString("0 rows marked by the filter list"));
    }

    void filterDialogRemoveAndOk() {
        FilterEditor editor;
        WriteText(editor.FilterFile(), "16390\r\n16391\r\n16392\r\n");
        editor.Activate();
        QStringList shown;
        editor.OpenFilter([&] {
            for (int i = 0; i < editor.Filter.ListBox1->count(); ++i)
                shown << editor.Filter.ListBox1->item(i)->text();
            editor.Filter.Button1->click(); // nothing selected: nothing removed
            editor.Filter.ListBox1->setCurrentRow(1);
            editor.Filter.Button1->click();
            QCOMPARE(ReadText(editor.FilterFile()), std::string("16390\r\n16391\r\n16392\r\n"));
            editor.Filter.Button3->click();
        });
        QCOMPARE(shown, (QStringList{"16390", "16391", "16392"}));
        QVERIFY(!editor.Filter.isVisible());
        QCOMPARE(ReadText(editor.FilterFile()), std::string("16390\r\n16392\r\n"));
        // The main window's list follows the file.
        QCOMPARE(editor.MainList(), (QStringList{"16390", "16392"}));
        editor.Form->Button17->click();
        QCOMPARE(editor.Marks(), (QStringList{"YES", "NO", "YES", "YES"}));
    }

    // "Remove" takes the selected entry and no other, wherever it stands;
    // a current row that is not selected removes nothing.
    void removeTakesOnlyTheSelectedEntry_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<std::string>("kept");
        QTest::newRow("first") << 0 << true << std::string("16391\r\n16392\r\n");
        QTest::newRow("middle") << 1 << true << std::string("16390\r\n16392\r\n");
        QTest::newRow("last") << 2 << true << std::string("16390\r\n16391\r\n");
        QTest::newRow("current, not selected")
            << 2 << false << std::string("16390\r\n16391\r\n16392\r\n");
    }
    void removeTakesOnlyTheSelectedEntry() {
        QFETCH(int, row);
        QFETCH(bool, selected);
        QFETCH(std::string, kept);
        FilterEditor editor;
        WriteText(editor.FilterFile(), "16390\r\n16391\r\n16392\r\n");
        editor.OpenFilter([&] {
            QListWidget& list = *editor.Filter.ListBox1;
            list.setCurrentRow(row, selected ? QItemSelectionModel::ClearAndSelect
                                             : QItemSelectionModel::NoUpdate);
            QCOMPARE(list.currentRow(), row);
            editor.Filter.Button1->click();
            editor.Filter.Button3->click();
        });
        QCOMPARE(ReadText(editor.FilterFile()), kept);
    }

    // The close box and Escape both close the dialog and keep the file.
    void closingWithoutOkSavesNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("Escape") << true;
    }
    void closingWithoutOkSavesNothing() {
        QFETCH(bool, escape);
        FilterEditor editor;
        WriteText(editor.FilterFile(), "16390\r\n16391\r\n");
        editor.Activate();
        bool closed = false;
        editor.OpenFilter([&] {
            editor.Filter.ListBox1->setCurrentRow(0);
            editor.Filter.Button1->click();
            if (escape) {
                QTest::keyClick(editor.Filter.ListBox1, Qt::Key_Escape);
                closed = !editor.Filter.isVisible();
            }
        });
        QCOMPARE(closed, escape);
        QCOMPARE(ReadText(editor.FilterFile()), std::string("16390\r\n16391\r\n"));
        QCOMPARE(editor.MainList(), (QStringList{"16390", "16391"}));
        int count = 0;
        editor.OpenFilter([&] { count = editor.Filter.ListBox1->count(); });
        QCOMPARE(count, 2);
    }

    void okOnEmptyListLeavesAnEmptyFile() {
        FilterEditor editor;
        WriteText(editor.FilterFile(), "16390\r\n");
        editor.Activate();
        editor.OpenFilter([&] {
            editor.Filter.ListBox1->setCurrentRow(0);
            editor.Filter.Button1->click();
            editor.Filter.Button3->click();
        });
        QVERIFY(std::filesystem::exists(editor.FilterFile()));
        QCOMPARE(std::filesystem::file_size(editor.FilterFile()), uintmax_t{0});
        QCOMPARE(editor.Form->ListBox1->count(), 0);
    }

    void entriesKeepTheirBytes() {
        FilterEditor editor;
        const std::string odd = "caf\xE9\r\n\xFF\xFE\r\n"; // not UTF-8
        WriteText(editor.FilterFile(), odd);
        editor.OpenFilter([&] { editor.Filter.Button3->click(); });
        QCOMPARE(ReadText(editor.FilterFile()), odd);
    }

    void failedWrites() {
        FilterEditor editor;
        std::filesystem::create_directory(editor.FilterFile()); // cannot be written
        editor.AddRow(1);
        QCOMPARE(editor.Messages.Errors.size(), 1);
        QVERIFY(editor.Messages.Errors[0].contains(QString::fromStdString(editor.FilterFile())));
        QCOMPARE(editor.MainList(), QStringList{"16390"}); // the entry stays appended

        bool stillOpen = false;
        editor.OpenFilter([&] {
            editor.Filter.Button3->click();
            stillOpen = editor.Filter.isVisible();
        });
        QVERIFY(stillOpen);
        // Showing could not read the file either; both errors name it.
        QCOMPARE(editor.Messages.Errors.size(), 3);
        for (const QString& error : editor.Messages.Errors)
            QVERIFY(error.contains(QString::fromStdString(editor.FilterFile())));
    }
};

QTEST_MAIN(FilterListTest)
#include "filter_list_test.moc"
