/*
 * Builds the about box. The banner is painted at run time instead of being loaded, and below it
 * sit an address button and an "OK" button. Both buttons are created disabled and are enabled by
 * FormShow, which OnShow calls each time the box appears. The address button goes through OpenUrl,
 * a std::function that can be replaced.
 */
#include "dialogs/about_box.h"

#include <QDesktopServices>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include "widgets/form_controls.h"

namespace morvane {

namespace {

// The address as the button shows it: without its scheme and trailing slash.
QString AddressCaption() {
    QString caption = QUrl(QString::fromLatin1(MakerWebAddress)).toString(QUrl::RemoveScheme);
    while (caption.startsWith('/'))
        caption.remove(0, 1);
    while (caption.endsWith('/'))
        caption.chop(1);
    return caption;
}

// One isometric map cell, the shape the game's floor tiles have.
QPainterPath Diamond(QPointF centre, double halfWidth) {
    // The diamond is 2·halfWidth wide and halfWidth tall; with 18 that gives a 36 x 18 cell, the
    // 2:1 shape of an isometric tile.
    QPainterPath path;
    path.moveTo(centre.x(), centre.y() - halfWidth / 2);
    path.lineTo(centre.x() + halfWidth, centre.y());
    path.lineTo(centre.x(), centre.y() + halfWidth / 2);
    path.lineTo(centre.x() - halfWidth, centre.y());
    path.closeSubpath();
    return path;
}

} // namespace

QImage DrawAboutBanner() {
    QImage banner(500, 80, QImage::Format_RGB888);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 500, 80);
    sky.setColorAt(0, QColor(18, 38, 74));
    sky.setColorAt(1, QColor(24, 96, 104));
    painter.fillRect(banner.rect(), sky);

    // A small patch of map cells on the right, a few of them carrying items.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            // Each step in (column − row) moves 18 px sideways and each step in (column + row)
            // moves 9 px down, so neighbouring cells share edges. Cell (0,0) is centred at (400,
            // 8) and cell (4,4) at (400, 80), on the banner's bottom edge.
            QPointF centre(400 + (column - row) * 18.0, 8 + (column + row) * 9.0);
            // Cells whose index row*5+column is 3, 10, 17 or 24 are drawn in the item colour, four
            // in all.
            const bool item = (row * 5 + column) % 7 == 3;
            painter.setPen(QColor(120, 180, 170, 160));
            painter.setBrush(item ? QColor(214, 170, 84) : QColor(58, 120, 110, 140));
            painter.drawPath(Diamond(centre, 18));
        }

    QFont title("Sans Serif");
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(240, 236, 220));
    painter.drawText(QRect(18, 6, 300, 42), Qt::AlignLeft | Qt::AlignVCenter, "Morvane");

    QFont subtitle("Sans Serif");
    subtitle.setPixelSize(12);
    painter.setFont(subtitle);
    painter.setPen(QColor(200, 220, 220));
    painter.drawText(QRect(20, 48, 320, 26), Qt::AlignLeft | Qt::AlignVCenter,
                     "Static items editor  -  V2.01.02 BETA");
    painter.end();
    return banner;
}

TForm7::TForm7(QWidget* parent)
    : FixedDialog("About...", 499, 115, parent),
      OpenUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName("Form7");

    Image1 = MakeControl<QLabel>(this, "Image1", QRect(0, 0, 500, 80));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(DrawAboutBanner()));

    Button1 = MakeButton(this, "Button1", AddressCaption(), QRect(0, 80, 500, 18));
    Button2 = MakeButton(this, "Button2", "OK", QRect(0, 98, 500, 18));
    // Off until the box is shown.
    for (QPushButton* button : {Button1, Button2})
        button->setEnabled(false);
    // Tab moves from "OK" to the address button.
    setTabOrder(Button2, Button1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm7::OnShow() {
    FormShow();
}

// Focus goes to "OK", so Enter accepts the box.
void TForm7::FormShow() {
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    Button2->setFocus();
}

void TForm7::Button1Click() {
    // The button is off while OpenUrl runs and is turned back on whatever it did.
    Button1->setEnabled(false);
    // An empty OpenUrl makes the button do nothing.
    if (OpenUrl)
        OpenUrl(QUrl(QString::fromLatin1(MakerWebAddress)));
    Button1->setEnabled(true);
}

void TForm7::Button2Click() {
    accept();
}

} // namespace morvane
