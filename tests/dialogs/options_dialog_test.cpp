// The options dialog: four paths read when it is shown and written on every
// change.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/application_forms.h"
#include "dialogs/options_dialog.h"
#include "support/recording_messages.h"
#include "support/tab_order.h"
#include "support/temp_dir.h"

using namespace morvane;
using namespace morvane::test;

using morvane::test::NextTabStop;

namespace {

// Members build in declaration order: the folder, then settings in it, then the message recorder,
// then the form that uses both. The form is destroyed first.
struct Options {
    TempDir Dir;
    TDaten Daten{Dir.Path().string()};
    RecordingMessages Messages;
    TForm2 Form{Daten, Messages};
};

} // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ApplyClassicLook(); }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("caption");
        // A width of -1 marks a label. Only a label's position and text are checked, because its
        // size follows its text.
        auto row = [](const char* name, const char* parent, QRect bounds, const char* caption) {
            QTest::newRow(name) << QString(name) << QString(parent) << bounds << QString(caption);
        };
        row("GroupBox1", "Form2", {8, 0, 401, 65}, "Art-Files");
        row("Edit1", "GroupBox1", {72, 16, 321, 21}, "");
        row("Edit2", "GroupBox1", {72, 40, 321, 21}, "");
        row("GroupBox2", "Form2", {7, 72, 401, 65}, "Statics Files");
        row("Edit3", "GroupBox2", {72, 16, 321, 21}, "");
        row("Edit4", "GroupBox2", {72, 40, 321, 21}, "");
        row("Button1", "Form2", {156, 144, 105, 17}, "&OK");
        row("Label2", "GroupBox1", {8, 20, -1, -1}, "Artidx.mul");
        row("Label1", "GroupBox1", {8, 44, -1, -1}, "Art.mul");
        row("Label4", "GroupBox2", {8, 20, -1, -1}, "Staidx0.mul");
        row("Label3", "GroupBox2", {8, 44, -1, -1}, "Statics0.mul");
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, bounds);
        QFETCH(QString, caption);
        Options options;
        auto* widget = options.Form.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        if (bounds.width() < 0) {
            QCOMPARE(widget->pos(), bounds.topLeft());
            auto* label = qobject_cast<QLabel*>(widget);
            QCOMPARE(label->text(), caption);
            // The label ends before its field begins.
            QVERIFY(label->fontMetrics().horizontalAdvance(caption) + 8 <= 72);
            return;
        }
        QCOMPARE(widget->geometry(), bounds);
        // The caption is compared by control kind: a group's title, a button's text, or an edit's
        // text, which starts empty.
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            QCOMPARE(group->title(), caption);
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), caption);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(widget)->text(), caption);
    }

    void window() {
        Options options;
        QCOMPARE(options.Form.windowTitle(), QString("Options"));
        QCOMPARE(options.Form.size(), QSize(410, 162));
        QCOMPARE(options.Form.minimumSize(), options.Form.maximumSize());
        QVERIFY(!(options.Form.windowFlags() & Qt::WindowMinMaxButtonsHint));
        // OK is neither default nor auto-default, so Enter in a field does not press it.
        QVERIFY(!options.Form.Button1->isDefault() && !options.Form.Button1->autoDefault());
        QCOMPARE(NextTabStop(options.Form.Edit1), options.Form.Edit2);
        QCOMPARE(NextTabStop(options.Form.Edit2), options.Form.Edit3);
        QCOMPARE(NextTabStop(options.Form.Edit3), options.Form.Edit4);
        QCOMPARE(NextTabStop(options.Form.Edit4), options.Form.Button1);
    }

    void showingWithoutSettingsWritesNothing() {
        Options options;
        options.Form.show();
        for (QLineEdit* edit :
             {options.Form.Edit1, options.Form.Edit2, options.Form.Edit3, options.Form.Edit4})
            QVERIFY(edit->text().isEmpty());
        // Showing with no settings file reads empty fields and does not create the file.
        QVERIFY(!std::filesystem::exists(options.Daten.SettingsFile.FileName()));
    }

    void showingReadsEachKeyIntoItsField() {
        Options options;
        WriteText(options.Daten.SettingsFile.FileName(),
                  "[Files]\nArtidx=a1\nArt=a2\nOStaidx0=s1\nOStatics0=s2\n");
        options.Form.show();
        QCOMPARE(options.Form.Edit1->text(), QString("a1"));
        QCOMPARE(options.Form.Edit2->text(), QString("a2"));
        QCOMPARE(options.Form.Edit3->text(), QString("s1"));
        QCOMPARE(options.Form.Edit4->text(), QString("s2"));
        options.Form.hide();
        // A change made to the file by other means shows at the next showing.
        options.Daten.WriteString("Files", "Art", "elsewhere");
        options.Form.show();
        QCOMPARE(options.Form.Edit2->text(), QString("elsewhere"));
        QVERIFY(options.Messages.Errors.isEmpty());
    }

    void everyKeystrokeIsWritten_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("key");
        QTest::newRow("Edit1") << 1 << "Artidx";
        QTest::newRow("Edit2") << 2 << "Art";
        QTest::newRow("Edit3") << 3 << "OStaidx0";
        QTest::newRow("Edit4") << 4 << "OStatics0";
    }

    void everyKeystrokeIsWritten() {
        QFETCH(int, field);
        QFETCH(QString, key);
        Options options;
        QLineEdit* edit = options.Form.findChild<QLineEdit*>(QString("Edit%1").arg(field));
        QStringList written;
        // Types the four characters one at a time and reads the key back after each one, so each
        // prefix must already be written.
        for (QChar c : QString("C:\\a")) {
            QTest::keyClicks(edit, QString(c));
            written << QString::fromStdString(
                options.Daten.ReadString("Files", key.toStdString(), "(missing)"));
        }
        QCOMPARE(written, (QStringList{"C", "C:", "C:\\", "C:\\a"}));
        // Emptying the field writes the key with an empty value.
        edit->clear();
        // The key reads back as empty, not as the "(missing)" default, so it still exists.
        QCOMPARE(options.Daten.ReadString("Files", key.toStdString(), "(missing)"), std::string());
    }

    void onlyOkAndTheCloseBoxClose() {
        Options options;
        int result = -1;
        QTimer::singleShot(0, &options.Form, [&] {
            // Neither Return nor Escape closes the dialog; only OK or the close box does.
            QTest::keyClick(options.Form.Edit1, Qt::Key_Return);
            QTest::keyClick(options.Form.Edit1, Qt::Key_Escape);
            QVERIFY(options.Form.isVisible());
            options.Form.Button1->click();
        });
        result = options.Form.exec();
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!options.Form.isVisible());
    }

    void refusedWriteShowsTheErrorAndKeepsTheText() {
        Options options;
        // A directory standing where the settings file should be makes every write fail.
        std::filesystem::create_directory(options.Daten.SettingsFile.FileName());
        options.Form.show();
        // setText triggers a write. The field keeps its text and one error naming the file is
        // recorded.
        options.Form.Edit3->setText("/maps/Staidx0.mul");
        QCOMPARE(options.Form.Edit3->text(), QString("/maps/Staidx0.mul"));
        QCOMPARE(options.Messages.Errors,
                 QStringList{QString::fromStdString("Unable to write to " +
                                                    options.Daten.SettingsFile.FileName() +
                                                    ": not a regular file")});
    }

    // A path that is not UTF-8 (Latin-1 from an old system) is shown without
    // being rewritten, and an edit of the field keeps its bytes.
    void pathsKeepTheirBytesWhenShownAndEdited() {
        Options options;
        const std::string file = options.Daten.SettingsFile.FileName();
        const std::string before = "; paths\r\n[Files]\r\nArtidx = /uo/caf\xE9/artidx.mul\r\n"
                                   "Art=/uo/art.mul\r\nOStaidx0=/uo/\xC3\xA9t\xE9/staidx0.mul\r\n";
        WriteText(file, before);
        options.Form.show();
        // Showing reads without rewriting, so the comment line, the CRLF line ends, the spaces
        // around "=" and the bytes that are not UTF-8 all stay.
        QCOMPARE(ReadText(file), before);
        QVERIFY(options.Form.Edit1->text().startsWith("/uo/caf"));
        options.Form.Edit1->setFocus();
        options.Form.Edit1->end(false);
        // End then Backspace removes the last character of the Edit1 path.
        QTest::keyClick(options.Form.Edit1, Qt::Key_Backspace); // the "l" of ".mul"
        QTest::keyClicks(options.Form.Edit1, "L");
        // Only the edited value changes; every other byte of the file is as before.
        QCOMPARE(ReadText(file), "; paths\r\n[Files]\r\nArtidx = /uo/caf\xE9/artidx.muL\r\n"
                                 "Art=/uo/art.mul\r\nOStaidx0=/uo/\xC3\xA9t\xE9/staidx0.mul\r\n");
        options.Form.Edit3->setFocus();
        options.Form.Edit3->home(false);
        QTest::keyClicks(options.Form.Edit3, "/");
        // The "/" typed at the start of Edit3 is added, and the rest of that value keeps its
        // original bytes.
        QCOMPARE(options.Daten.ReadString("Files", "OStaidx0", ""),
                 std::string("//uo/\xC3\xA9t\xE9/staidx0.mul"));
        QVERIFY(options.Messages.Errors.isEmpty());
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
