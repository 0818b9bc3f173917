/*
 * Lays out the four file-path fields in two group boxes at fixed pixel positions. Each time the
 * dialog is shown, FormShow fills them from the "Files" section of the settings. Each textChanged
 * signal writes that one field straight back under its own key through a Guarded handler that is
 * given messages_. "OK" only closes the dialog.
 */
#include "dialogs/options_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/form_controls.h"
#include "widgets/setting_fields.h"

namespace morvane {

namespace {

// A label as wide as its caption.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
    // The label starts at zero size, and adjustSize then fits it to its caption.
    auto* label = MakeControl<QLabel>(parent, name, QRect(left, top, 0, 0), caption);
    label->adjustSize();
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top) {
    // Every field is 321 x 21 pixels, and all of them start at column 72 inside their group box.
    return MakeControl<QLineEdit>(parent, name, QRect(left, top, 321, 21));
}

} // namespace

TForm2::TForm2(TDaten& settings, UserMessages& messages, QWidget* parent)
    : FixedDialog("Options", 410, 162, parent), settings_(settings), messages_(messages) {
    setObjectName("Form2");
    // Nothing to confirm or cancel: only "OK" and the close box close it.
    SetEscapeCloses(false);

    GroupBox1 = MakeControl<QGroupBox>(this, "GroupBox1", QRect(8, 0, 401, 65), "Art-Files");
    Label2 = MakeLabel(GroupBox1, "Label2", "Artidx.mul", 8, 20);
    Edit1 = MakeEdit(GroupBox1, "Edit1", 72, 16);
    Label1 = MakeLabel(GroupBox1, "Label1", "Art.mul", 8, 44);
    Edit2 = MakeEdit(GroupBox1, "Edit2", 72, 40);

    GroupBox2 = MakeControl<QGroupBox>(this, "GroupBox2", QRect(7, 72, 401, 65), "Statics Files");
    Label4 = MakeLabel(GroupBox2, "Label4", "Staidx0.mul", 8, 20);
    Edit3 = MakeEdit(GroupBox2, "Edit3", 72, 16);
    Label3 = MakeLabel(GroupBox2, "Label3", "Statics0.mul", 8, 44);
    Edit4 = MakeEdit(GroupBox2, "Edit4", 72, 40);

    Button1 = MakeButton(this, "Button1", "&OK", QRect(156, 144, 105, 17));

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button1);

    // Each field writes only its own key, so one change touches one setting.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm2::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm2::Edit2Change));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm2::Edit3Change));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm2::Edit4Change));
    connect(Button1, &QPushButton::clicked, this, Guarded(messages_, this, &TForm2::Button1Click));
}

void TForm2::OnShow() {
    RunHandler(messages_, [this] { FormShow(); });
}

// ShowSetting gets both the stored text and whether the key exists at all, so a missing key and an
// empty value reach it as different cases.
void TForm2::FormShow() {
    auto show = [this](QLineEdit* field, const char* key) {
        ShowSetting(field, TextOfSetting(settings_.ReadString("Files", key, "")),
                    settings_.HasKey("Files", key));
    };
    show(Edit1, "Artidx");
    show(Edit2, "Art");
    show(Edit3, "OStaidx0");
    show(Edit4, "OStatics0");
}

void TForm2::Edit1Change() {
    settings_.WriteString("Files", "Artidx", SettingOfText(Edit1->text()));
}
void TForm2::Edit2Change() {
    settings_.WriteString("Files", "Art", SettingOfText(Edit2->text()));
}
void TForm2::Edit3Change() {
    settings_.WriteString("Files", "OStaidx0", SettingOfText(Edit3->text()));
}
void TForm2::Edit4Change() {
    settings_.WriteString("Files", "OStatics0", SettingOfText(Edit4->text()));
}

void TForm2::Button1Click() {
    accept();
}

} // namespace morvane
