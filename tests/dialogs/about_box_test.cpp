// The about box: shown first at start-up, its address button and "OK".

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/application_forms.h"
#include "dialogs/about_box.h"
#include "support/tab_order.h"

using namespace morvane;

using morvane::test::NextTabStop;

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots, so sizes and fonts follow the classic look.
    void initTestCase() { ApplyClassicLook(); }

    // The window has a fixed size with no minimise or maximise buttons, and the banner and both
    // buttons stack one under another. Tab goes from OK to the address button.
    void window() {
        TForm7 about;
        QCOMPARE(about.windowTitle(), QString("About..."));
        QCOMPARE(about.size(), QSize(499, 115));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!(about.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(about.Image1->geometry(), QRect(0, 0, 500, 80));
        QCOMPARE(about.Button1->geometry(), QRect(0, 80, 500, 18));
        QCOMPARE(about.Button2->geometry(), QRect(0, 98, 500, 18));
        QCOMPARE(about.Button2->text(), QString("OK"));
        QCOMPARE(NextTabStop(about.Button2), about.Button1);
    }

    // The banner is an RGB888 image drawn in code. Comparing pixels at opposite corners and at an
    // inner point rules out a single flat colour.
    void bannerIsDrawnByTheProgram() {
        TForm7 about;
        const QImage banner = about.Image1->pixmap().toImage();
        QCOMPARE(banner.size(), QSize(500, 80));
        QCOMPARE(DrawAboutBanner().format(), QImage::Format_RGB888);
        // Not a blank picture.
        QVERIFY(banner.pixel(5, 5) != banner.pixel(495, 75) ||
                banner.pixel(30, 25) != banner.pixel(5, 5));
    }

    // The address comes from one constant and must be a valid https URL. The button shows a part
    // of it that has no scheme.
    void addressIsOneHttpsConstant() {
        TForm7 about;
        const QUrl address(QString::fromLatin1(MakerWebAddress));
        QCOMPARE(address.scheme(), QString("https"));
        QVERIFY(address.isValid());
        QVERIFY(!about.Button1->text().contains("://"));
        QVERIFY(!about.Button1->text().isEmpty());
        QVERIFY(QString::fromLatin1(MakerWebAddress).contains(about.Button1->text()));
    }

    void buttonsWorkOnlyWhileShown() {
        TForm7 about;
        QList<QUrl> opened;
        bool enabledWhileOpening = true;
        // OpenUrl is replaced so the test records each address instead of opening it. The callback
        // records whether the button was enabled while the address was being opened.
        about.OpenUrl = [&](const QUrl& url) {
            enabledWhileOpening = about.Button1->isEnabled();
            opened << url;
        };
        // Before exec both buttons are disabled.
        QVERIFY(!about.Button1->isEnabled());
        QVERIFY(!about.Button2->isEnabled());
        int result = -1;
        // A zero-delay timer fires only once exec's event loop is running, while the box is shown.
        QTimer::singleShot(0, &about, [&] {
            QVERIFY(about.Button1->isEnabled() && about.Button2->isEnabled());
            about.Button1->click();
            about.Button1->click();
            // Two clicks open the address twice and the button is enabled again afterwards.
            // enabledWhileOpening starts true, so only the callback can make it false.
            QVERIFY(about.Button1->isEnabled());
            about.Button2->click();
        });
        result = about.exec();
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(opened, (QList<QUrl>{QUrl(MakerWebAddress), QUrl(MakerWebAddress)}));
        QVERIFY(!enabledWhileOpening);
    }

    // Enter and Space press "OK", which has the focus when the box shows;
    // Escape closes the box like its close box.
    void keysClose_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void keysClose() {
        QFETCH(int, key);
        QFETCH(int, result);
        TForm7 about;
        // Any key that reaches the address button fails the test.
        about.OpenUrl = [](const QUrl&) { QFAIL("the address button was pressed"); };
        QTimer::singleShot(0, &about, [&] {
            QCOMPARE(about.focusWidget(), about.Button2);
            QTest::keyClick(about.focusWidget(), Qt::Key(key));
            // If the key did not close the box, reject ends exec. The result comparison then fails
            // instead of the test hanging.
            if (about.isVisible())
                about.reject();
        });
        QCOMPARE(about.exec(), result);
    }

    // Shown again and again, the box stays where it was first centred.
    void staysCentredOnEveryShowing() {
        TForm7 about;
        QList<QRect> places;
        // Each of three showings records the frame and closes with OK. All three must equal the
        // first, which is centred on the screen's available area.
        for (int showing = 0; showing < 3; ++showing) {
            QTimer::singleShot(0, &about, [&] {
                places << about.frameGeometry();
                about.Button2->click();
            });
            about.exec();
        }
        QCOMPARE(places[1], places[0]);
        QCOMPARE(places[2], places[0]);
        QCOMPARE(places[0].center(), about.screen()->availableGeometry().center());
    }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
