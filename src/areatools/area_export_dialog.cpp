/*
 * Lays out the area export dialog and keeps every field mirrored in the settings section named by
 * Section. The constructor builds the controls and connects each one, through Guarded, to a
 * handler that writes its new value straight into the settings. FormActivate, run on each show,
 * fills the controls back from those settings. Integer fields are rewritten to their integer value
 * when they are left. The Export button reads the fields into AreaExportOptions and runs
 * ExportArea; it turns an open or write failure into a thrown error and otherwise logs the counts,
 * while OK only closes the dialog.
 */
#include "areatools/area_export_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "areatools/area_export.h"
#include "areatools/area_fields.h"
#include "mapdata/file_error.h"
#include "widgets/form_controls.h"
#include "widgets/setting_fields.h"

namespace morvane {

namespace {

constexpr const char* Section = "Export";

} // namespace

TForm6::TForm6(StaticsStore& store, TDaten& settings, UserMessages& messages, QWidget* parent)
    : FixedDialog("Area Export", 442, 211, parent), store_(store), settings_(settings),
      messages_(messages) {
    setObjectName("Form6");

    // Five rows: format, file, area, new position, buttons.
    GroupBox1 = MakeControl<QGroupBox>(this, "GroupBox1", QRect(4, 2, 434, 38), "");
    Label1 = MakeControl<QLabel>(GroupBox1, "Label1", QRect(10, 13, 52, 15), "Format :");
    RadioButton2 =
        MakeControl<QRadioButton>(GroupBox1, "RadioButton2", QRect(66, 12, 72, 17), "Sphere");
    RadioButton3 =
        MakeControl<QRadioButton>(GroupBox1, "RadioButton3", QRect(142, 12, 64, 17), "UOX");
    CheckBox3 = MakeControl<QCheckBox>(GroupBox1, "CheckBox3", QRect(222, 12, 64, 17), "Unix");
    CheckBox1 =
        MakeControl<QCheckBox>(GroupBox1, "CheckBox1", QRect(302, 12, 124, 17), "Erase Section");
    // Sphere stays the choice until FormActivate reads the stored format.
    RadioButton2->setChecked(true);

    GroupBox2 = MakeControl<QGroupBox>(this, "GroupBox2", QRect(4, 44, 434, 48), "File");
    Edit1 = MakeControl<QLineEdit>(GroupBox2, "Edit1", QRect(10, 18, 382, 21));
    Button1 = MakeButton(GroupBox2, "Button1", "...", QRect(398, 18, 28, 21));

    GroupBox3 = MakeControl<QGroupBox>(this, "GroupBox3", QRect(4, 96, 434, 38), "");
    Label2 = MakeControl<QLabel>(GroupBox3, "Label2", QRect(10, 13, 52, 15), "(X) From ");
    Edit2 = MakeControl<QLineEdit>(GroupBox3, "Edit2", QRect(62, 10, 62, 21));
    Label3 = MakeControl<QLabel>(GroupBox3, "Label3", QRect(130, 13, 14, 15), "to");
    Edit3 = MakeControl<QLineEdit>(GroupBox3, "Edit3", QRect(146, 10, 62, 21));
    Label4 = MakeControl<QLabel>(GroupBox3, "Label4", QRect(222, 13, 52, 15), "(Y) From");
    Edit4 = MakeControl<QLineEdit>(GroupBox3, "Edit4", QRect(274, 10, 62, 21));
    Label5 = MakeControl<QLabel>(GroupBox3, "Label5", QRect(342, 13, 14, 15), "to");
    Edit5 = MakeControl<QLineEdit>(GroupBox3, "Edit5", QRect(358, 10, 62, 21));

    GroupBox4 = MakeControl<QGroupBox>(this, "GroupBox4", QRect(4, 138, 434, 38), "");
    CheckBox2 =
        MakeControl<QCheckBox>(GroupBox4, "CheckBox2", QRect(10, 12, 104, 17), "New position");
    Label6 = MakeControl<QLabel>(GroupBox4, "Label6", QRect(120, 13, 26, 15), "Left");
    Edit6 = MakeControl<QLineEdit>(GroupBox4, "Edit6", QRect(148, 10, 62, 21));
    Label7 = MakeControl<QLabel>(GroupBox4, "Label7", QRect(218, 13, 26, 15), "Top");
    Edit7 = MakeControl<QLineEdit>(GroupBox4, "Edit7", QRect(246, 10, 62, 21));
    Label8 = MakeControl<QLabel>(GroupBox4, "Label8", QRect(316, 13, 40, 15), "Z-Level");
    Edit8 = MakeControl<QLineEdit>(GroupBox4, "Edit8", QRect(358, 10, 62, 21));

    Button2 = MakeButton(this, "Button2", "Export", QRect(282, 182, 75, 23));
    Button3 = MakeButton(this, "Button3", "OK", QRect(363, 182, 75, 23));

    QWidget* order[] = {RadioButton2, RadioButton3, CheckBox3, CheckBox1, Edit1,     Button1,
                        Edit2,        Edit3,        Edit4,     Edit5,     CheckBox2, Edit6,
                        Edit7,        Edit8,        Button2,   Button3};
    // Each control is chained to the next, so Tab follows the list from the format row down to OK.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A change handler stores the field's text as typed. Only the exit handlers below rewrite it
    // as an integer, and that rewrite fires the change handler again, so the setting follows.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit2Change));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit3Change));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit4Change));
    connect(Edit5, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit5Change));
    connect(Edit6, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit6Change));
    connect(Edit7, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit7Change));
    connect(Edit8, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm6::Edit8Change));
    // The file field has no exit handler, so its text is never normalised.
    OnFieldExit(Edit2, Guarded(messages_, this, &TForm6::Edit2Exit));
    OnFieldExit(Edit3, Guarded(messages_, this, &TForm6::Edit3Exit));
    OnFieldExit(Edit4, Guarded(messages_, this, &TForm6::Edit4Exit));
    OnFieldExit(Edit5, Guarded(messages_, this, &TForm6::Edit5Exit));
    OnFieldExit(Edit6, Guarded(messages_, this, &TForm6::Edit6Exit));
    OnFieldExit(Edit7, Guarded(messages_, this, &TForm6::Edit7Exit));
    OnFieldExit(Edit8, Guarded(messages_, this, &TForm6::Edit8Exit));
    // A check box's click handler runs whenever its state changes, also when
    // the program sets it.
    connect(CheckBox1, &QCheckBox::toggled, this,
            Guarded(messages_, this, &TForm6::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::toggled, this,
            Guarded(messages_, this, &TForm6::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::toggled, this,
            Guarded(messages_, this, &TForm6::CheckBox3Click));
    // The two radio buttons toggle together: one handler stores the choice.
    connect(RadioButton3, &QRadioButton::toggled, this,
            Guarded(messages_, this, &TForm6::RadioButton3Click));
    connect(Button1, &QPushButton::clicked, this, Guarded(messages_, this, &TForm6::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Guarded(messages_, this, &TForm6::Button2Click));
    connect(Button3, &QPushButton::clicked, this, Guarded(messages_, this, &TForm6::Button3Click));
}

void TForm6::OnShow() {
    // Filling the fields runs through RunHandler, with the same messages object that Guarded gives
    // every control handler.
    RunHandler(messages_, [this] { FormActivate(); });
}

void TForm6::FormActivate() {
    // A key the file lacks is stored as the control shows it; a stored one keeps its bytes.
    auto number = [this](QLineEdit* field, const char* key) {
        // A missing key shows as 0; HasKey tells ShowSetting whether the key exists.
        ShowSetting(field, QString::number(settings_.ReadInteger(Section, key, 0)),
                    settings_.HasKey(Section, key));
    };
    auto box = [this](QCheckBox* field, const char* key, bool fallback) {
        ShowSetting(field, settings_.ReadBool(Section, key, fallback),
                    settings_.HasKey(Section, key));
    };
    ShowSetting(Edit1, TextOfSetting(settings_.ReadString(Section, "Filename", "")),
                settings_.HasKey(Section, "Filename"));
    number(Edit2, "XPos1");
    number(Edit3, "XPos2");
    number(Edit4, "YPos1");
    number(Edit5, "YPos2");
    // Erase Section shows checked when the file has no such key; the other two boxes show
    // unchecked.
    box(CheckBox1, "EraseSection", true);
    box(CheckBox2, "NewCoordinates", false);
    box(CheckBox3, "Unix", false);
    number(Edit6, "NewXPos");
    number(Edit7, "NewYPos");
    number(Edit8, "NewZ");
    // 0 "Sphere", 1 "UOX"; any other number reads as "Sphere".
    const bool uox = settings_.ReadInteger(Section, "Format", 0) == 1;
    {
        // The blocker is set only when the key exists, so checking a button does not rewrite the
        // key: a stored 2 shows Sphere and stays 2. A null blocker blocks nothing, so with no key
        // a resulting toggle of RadioButton3 stores the choice shown.
        const QSignalBlocker quiet(settings_.HasKey(Section, "Format") ? RadioButton3 : nullptr);
        (uox ? RadioButton3 : RadioButton2)->setChecked(true);
    }
}

void TForm6::Edit1Change() {
    // The path passes through SettingOfText, the same conversion Button2Click applies to the path
    // it exports to; TextOfSetting turns it back on show.
    settings_.WriteString(Section, "Filename", SettingOfText(Edit1->text()));
}
void TForm6::Edit2Change() {
    // Stored as typed, so a half-typed value stays in the settings until the field is left and
    // normalised.
    settings_.WriteString(Section, "XPos1", Edit2->text().toStdString());
}
void TForm6::Edit3Change() {
    settings_.WriteString(Section, "XPos2", Edit3->text().toStdString());
}
void TForm6::Edit4Change() {
    settings_.WriteString(Section, "YPos1", Edit4->text().toStdString());
}
void TForm6::Edit5Change() {
    settings_.WriteString(Section, "YPos2", Edit5->text().toStdString());
}
void TForm6::Edit6Change() {
    settings_.WriteString(Section, "NewXPos", Edit6->text().toStdString());
}
void TForm6::Edit7Change() {
    settings_.WriteString(Section, "NewYPos", Edit7->text().toStdString());
}
void TForm6::Edit8Change() {
    settings_.WriteString(Section, "NewZ", Edit8->text().toStdString());
}

void TForm6::Edit2Exit() {
    // Leaving the field stores its integer form, through the change handler that the rewrite
    // fires.
    NormaliseInteger(Edit2);
}
void TForm6::Edit3Exit() {
    NormaliseInteger(Edit3);
}
void TForm6::Edit4Exit() {
    NormaliseInteger(Edit4);
}
void TForm6::Edit5Exit() {
    NormaliseInteger(Edit5);
}
void TForm6::Edit6Exit() {
    NormaliseInteger(Edit6);
}
void TForm6::Edit7Exit() {
    NormaliseInteger(Edit7);
}
void TForm6::Edit8Exit() {
    NormaliseInteger(Edit8);
}

void TForm6::CheckBox1Click() {
    // Stored with WriteBool and read back by ReadBool in FormActivate.
    settings_.WriteBool(Section, "EraseSection", CheckBox1->isChecked());
}
void TForm6::CheckBox2Click() {
    settings_.WriteBool(Section, "NewCoordinates", CheckBox2->isChecked());
}
void TForm6::CheckBox3Click() {
    settings_.WriteBool(Section, "Unix", CheckBox3->isChecked());
}

void TForm6::RadioButton3Click() {
    // Stored as the text 1 or 0, which ReadInteger in FormActivate reads back as the format
    // number.
    settings_.WriteString(Section, "Format", RadioButton3->isChecked() ? "1" : "0");
}

void TForm6::ConfigureSaveDialog(QFileDialog& dialog, const QString& initialFolder, bool uox) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this suffix.
    dialog.setDefaultSuffix(uox ? "wsc" : "scp");
    dialog.setNameFilters(
        {"Sphere Export File (*.scp)", "UOX Export File (*.wsc)", "Other File (*.*)"});
    // Only UOX needs selecting; otherwise the first filter, Sphere, stays selected.
    if (uox)
        dialog.selectNameFilter("UOX Export File (*.wsc)");
    // The export replaces a chosen file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An empty folder leaves the dialog's own starting directory.
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
}

std::optional<QString> TForm6::ChooseFile(const QString& initialFolder) {
    // A chooser set with SetFileChooser replaces the dialog entirely.
    if (chooser_)
        return chooser_(initialFolder);
    QFileDialog dialog(this);
    ConfigureSaveDialog(dialog, initialFolder, RadioButton3->isChecked());
    // Cancel, or an accept with no file, yields no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void TForm6::Button1Click() {
    // The folder part of the path: everything up to its last separator or drive colon.
    const QString path = Edit1->text();
    // lastIndexOf gives -1 for a missing sign, so the largest position wins: "C:\maps\a.scp" gives
    // cut 7 and folder "C:\maps\", while "a.scp" gives cut -1 and an empty folder.
    qsizetype cut =
        std::max({path.lastIndexOf('\\'), path.lastIndexOf(':'), path.lastIndexOf('/')});
    std::optional<QString> chosen = ChooseFile(path.left(cut + 1));
    // Setting the text fires Edit1Change, so the chosen path is stored at once; a cancel keeps the
    // old path.
    if (chosen)
        Edit1->setText(*chosen);
}

void TForm6::Button2Click() {
    // Disabled while the export runs, so a second click cannot start another export on the same
    // store.
    Button2->setEnabled(false);
    RunHandler(messages_, [this] {
        // The main window offers the dialog only after a Load.
        if (!store_.IsLoaded())
            return;
        // The area's first corner is also the origin of the shift below.
        const int32_t x1 = IntegerOf(Edit2->text());
        const int32_t y1 = IntegerOf(Edit4->text());
        AreaExportOptions options;
        // The arguments go X from, X to, Y from, Y to.
        options.Area =
            AreaBounds::FromIntegers(x1, IntegerOf(Edit3->text()), y1, IntegerOf(Edit5->text()));
        if (CheckBox2->isChecked())
            options.Shift = PositionShift{x1, y1, IntegerOf(Edit6->text()),
                                          IntegerOf(Edit7->text()), IntegerOf(Edit8->text())};
        // Unix selects LF line endings; otherwise CRLF is used.
        options.Ending = CheckBox3->isChecked() ? LineEnding::LF : LineEnding::CRLF;
        options.Erase = CheckBox1->isChecked();
        options.Format = RadioButton3->isChecked() ? ScriptFormat::Wsc : ScriptFormat::Sphere;
        const std::string path = SettingOfText(Edit1->text());
        // A file that cannot be opened or written in full is reported, and
        // nothing is erased.
        const AreaExportResult result = ExportArea(store_, path, options);
        // A thrown error ends the handler before the log line, so only complete exports are
        // logged.
        if (result.Status == AreaExportStatus::CannotOpen)
            throw CannotOpenFile(path);
        if (result.Status == AreaExportStatus::WriteFailed)
            throw FileError(result.Failure);
        // The X and Y ends are read again from their fields, and the path shown is the field's
        // text, not the converted one.
        Log(QString("Export X %1 to %2, Y %3 to %4: %5 items written to %6; %7")
                .arg(x1)
                .arg(IntegerOf(Edit3->text()))
                .arg(y1)
                .arg(IntegerOf(Edit5->text()))
                .arg(result.Written)
                .arg(Edit1->text(), options.Erase
                                        ? QString("area erased (%1 items)").arg(result.Erased)
                                        : QString("area not erased")));
    });
    // Re-enabled once RunHandler has returned.
    Button2->setEnabled(true);
}

void TForm6::Button3Click() {
    // OK only closes the dialog; it exports nothing.
    accept();
}

} // namespace morvane
