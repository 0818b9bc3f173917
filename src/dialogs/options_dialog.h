#pragma once
// The "Options" dialog: the paths of the art files and the statics files.
// It shows what the settings file holds when it opens and writes every change
// of a field at once, so there is nothing to confirm or cancel.

#include "widgets/fixed_dialog.h"

#include "widgets/user_messages.h"
#include "mapdata/settings_store.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvane {

class TForm2 : public FixedDialog {
    Q_OBJECT
public:
    // Reads no settings while it is built.
    TForm2(TDaten& settings, UserMessages& messages, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLineEdit* Edit1; // "Files"/"Artidx"
    QLabel* Label1;
    QLineEdit* Edit2; // "Files"/"Art"
    QGroupBox* GroupBox2;
    QLabel* Label4;
    QLineEdit* Edit3; // "Files"/"OStaidx0"
    QLabel* Label3;
    QLineEdit* Edit4; // "Files"/"OStatics0"
    QPushButton* Button1;

    void FormShow();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Button1Click();

protected:
    void OnShow() override;

private:
    TDaten& settings_;
    UserMessages& messages_;
};

} // namespace morvane
