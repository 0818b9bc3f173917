#pragma once
// The "Area Export" dialog: writes the static items of a rectangle of map
// cells to a Sphere script or a WSC world file ("UOX"), optionally moved, and optionally erases
// them from the statics images once the file is complete. Every field is kept in the settings
// section "Export", written at every change.

#include "widgets/fixed_dialog.h"
#include <QString>
#include <functional>
#include <optional>

#include "mapdata/settings_store.h"
#include "mapdata/statics_store.h"
#include "widgets/user_messages.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace morvane {

class TForm6 : public FixedDialog {
    Q_OBJECT
public:
    // Reads no settings while it is built.
    TForm6(StaticsStore& store, TDaten& settings, UserMessages& messages,
           QWidget* parent = nullptr);

    // The format row.
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QRadioButton* RadioButton2; // "Sphere", "Export"/"Format" 0
    QRadioButton* RadioButton3; // "UOX" (WSC world files), "Export"/"Format" 1
    QCheckBox* CheckBox3;       // "Unix", "Export"/"Unix"
    QCheckBox* CheckBox1;       // "Erase Section", "Export"/"EraseSection"
    // The file row.
    QGroupBox* GroupBox2;
    QLineEdit* Edit1; // "Export"/"Filename"
    QPushButton* Button1;
    // The area row.
    QGroupBox* GroupBox3;
    QLabel* Label2;
    QLineEdit* Edit2; // X from, "Export"/"XPos1"
    QLabel* Label3;
    QLineEdit* Edit3; // X to, "Export"/"XPos2"
    QLabel* Label4;
    QLineEdit* Edit4; // Y from, "Export"/"YPos1"
    QLabel* Label5;
    QLineEdit* Edit5; // Y to, "Export"/"YPos2"
    // The new-position row.
    QGroupBox* GroupBox4;
    QCheckBox* CheckBox2; // "New position", "Export"/"NewCoordinates"
    QLabel* Label6;
    QLineEdit* Edit6; // "Left", "Export"/"NewXPos"
    QLabel* Label7;
    QLineEdit* Edit7; // "Top", "Export"/"NewYPos"
    QLabel* Label8;
    QLineEdit* Edit8; // "Z-Level", "Export"/"NewZ"
    // The buttons.
    QPushButton* Button2; // "Export"
    QPushButton* Button3; // "OK"

    // The save dialog of "...": given the initial folder, the chosen path, or
    // nothing when the user cancels. Tests replace it.
    using FileChooser = std::function<std::optional<QString>(const QString& initialFolder)>;
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // Where "Export" reports the items written, the file and the erase.
    StatusLog Log = [](const QString&) {};
    // The save dialog as "..." shows it: default extension "scp" ("wsc" while
    // "UOX" is chosen, with its file type selected), the three file types, no
    // question before replacing a file.
    static void ConfigureSaveDialog(QFileDialog& dialog, const QString& initialFolder,
                                    bool uox = false);

    // Runs each time the dialog is shown: every field from the settings.
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void Edit7Change();
    void Edit8Change();
    void Edit2Exit();
    void Edit3Exit();
    void Edit4Exit();
    void Edit5Exit();
    void Edit6Exit();
    void Edit7Exit();
    void Edit8Exit();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void RadioButton3Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void OnShow() override;

private:
    std::optional<QString> ChooseFile(const QString& initialFolder);

    StaticsStore& store_;
    TDaten& settings_;
    UserMessages& messages_;
    FileChooser chooser_;
};

} // namespace morvane
