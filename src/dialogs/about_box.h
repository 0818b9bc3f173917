#pragma once
// The about box: the program's banner, the maker's web address as a button
// that opens it in the web browser, and "OK".

#include "widgets/fixed_dialog.h"
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace morvane {

// The maker's web address, opened by the about box's address button.
inline constexpr const char* MakerWebAddress = "https://morvane.example.org/";

// The 500 x 80 banner, drawn by the program.
QImage DrawAboutBanner();

class TForm7 : public FixedDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* Button1; // the web address
    QPushButton* Button2; // "OK"

    // Opens a web address; by default the desktop's web browser. The result
    // is not examined.
    std::function<void(const QUrl&)> OpenUrl;

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void OnShow() override;
};

} // namespace morvane
