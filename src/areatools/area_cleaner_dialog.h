#pragma once
// The "Area Cleaner" dialog: erases every static item inside a rectangle of
// map cells from the statics images in memory. The four bounds are kept in
// the settings ("Custom"/"XPos1" … "YPos2"), written at every change.

#include "widgets/fixed_dialog.h"

#include "mapdata/settings_store.h"
#include "mapdata/statics_store.h"
#include "widgets/user_messages.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvane {

class TForm5 : public FixedDialog {
    Q_OBJECT
public:
    // Reads no settings while it is built.
    TForm5(StaticsStore& store, TDaten& settings, UserMessages& messages,
           QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* Edit1; // x1, "Custom"/"XPos1"
    QLabel* Label2;
    QLineEdit* Edit2; // x2, "Custom"/"XPos2"
    QLabel* Label3;
    QLineEdit* Edit3; // y1, "Custom"/"YPos1"
    QLabel* Label4;
    QLineEdit* Edit4;     // y2, "Custom"/"YPos2"
    QPushButton* Button2; // "Erase"
    QPushButton* Button3; // "OK"

    // Where "Erase" reports the area and the number of items erased.
    StatusLog Log = [](const QString&) {};

    // Runs each time the dialog is shown: the four fields from the settings.
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();
    void Edit4Exit();
    void Button2Click();
    void Button3Click();

protected:
    void OnShow() override;

private:
    StaticsStore& store_;
    TDaten& settings_;
    UserMessages& messages_;
};

} // namespace morvane
