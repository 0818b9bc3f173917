/*
 * Builds the Area Cleaner dialog and runs its handlers. Each field's text is written to the
 * "Custom" settings section at every change and passed to NormaliseInteger when focus leaves it.
 * Each time the dialog is shown, FormActivate refills the four fields from the settings. Erase
 * reads the fields as integers, passes them to EraseArea on the shared statics store and reports
 * the count through Log. Every handler runs through Guarded or RunHandler with the user messages.
 */
#include "areatools/area_cleaner_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "areatools/area_erase.h"
#include "areatools/area_fields.h"
#include "widgets/form_controls.h"
#include "widgets/setting_fields.h"

namespace morvane {

namespace {

// The settings section that holds all four bounds' keys.
constexpr const char* Section = "Custom";

} // namespace

// The dialog has a fixed size of 252 by 78. The store, settings and messages are held by
// reference, so they must outlive the dialog.
TForm5::TForm5(StaticsStore& store, TDaten& settings, UserMessages& messages, QWidget* parent)
    : FixedDialog("Area Cleaner", 252, 78, parent), store_(store), settings_(settings),
      messages_(messages) {
    setObjectName("Form5");

    Panel1 = MakePanel(this, "Panel1", QRect(0, 0, 249, 57));
    // The labels' bounds are widened to the right: the captions are drawn from
    // their left edge, and the font the system substitutes may be wider.
    Label1 = MakeControl<QLabel>(Panel1, "Label1", QRect(8, 12, 46, 13), "(X) From");
    // These default texts show only until FormActivate replaces them from the settings.
    Edit1 = MakeControl<QLineEdit>(Panel1, "Edit1", QRect(56, 8, 81, 21), "0");
    Label2 = MakeControl<QLabel>(Panel1, "Label2", QRect(144, 12, 14, 13), "to");
    Edit2 = MakeControl<QLineEdit>(Panel1, "Edit2", QRect(160, 8, 81, 21), "6144");
    Label3 = MakeControl<QLabel>(Panel1, "Label3", QRect(8, 36, 46, 13), "(Y) From");
    Edit3 = MakeControl<QLineEdit>(Panel1, "Edit3", QRect(56, 32, 81, 21), "0");
    Label4 = MakeControl<QLabel>(Panel1, "Label4", QRect(144, 36, 14, 13), "to");
    Edit4 = MakeControl<QLineEdit>(Panel1, "Edit4", QRect(160, 32, 81, 21), "4096");
    Button2 = MakeButton(this, "Button2", "Erase", QRect(112, 60, 65, 16));
    Button3 = MakeButton(this, "Button3", "OK", QRect(184, 60, 65, 16));

    // Tab runs along each row's fields, then down to Erase and OK.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button2);
    setTabOrder(Button2, Button3);

    // Every keystroke writes the setting at once, so a half-typed number is stored as it stands.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit2Change));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit3Change));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit4Change));
    // When focus leaves a field, its text is passed to NormaliseInteger.
    OnFieldExit(Edit1, Guarded(messages_, this, &TForm5::Edit1Exit));
    OnFieldExit(Edit2, Guarded(messages_, this, &TForm5::Edit2Exit));
    OnFieldExit(Edit3, Guarded(messages_, this, &TForm5::Edit3Exit));
    OnFieldExit(Edit4, Guarded(messages_, this, &TForm5::Edit4Exit));
    connect(Button2, &QPushButton::clicked, this, Guarded(messages_, this, &TForm5::Button2Click));
    connect(Button3, &QPushButton::clicked, this, Guarded(messages_, this, &TForm5::Button3Click));
}

void TForm5::OnShow() {
    RunHandler(messages_, [this] { FormActivate(); });
}

void TForm5::FormActivate() {
    // A key the file lacks is stored as the field shows it; a stored one keeps its bytes.
    auto show = [this](QLineEdit* field, const char* key) {
        // For a key the file lacks, ReadInteger's default of 0 is shown.
        ShowSetting(field, QString::number(settings_.ReadInteger(Section, key, 0)),
                    settings_.HasKey(Section, key));
    };
    show(Edit1, "XPos1");
    show(Edit2, "XPos2");
    show(Edit3, "YPos1");
    show(Edit4, "YPos2");
}

void TForm5::Edit1Change() {
    // The raw text is stored, not a parsed number.
    settings_.WriteString(Section, "XPos1", Edit1->text().toStdString());
}
void TForm5::Edit2Change() {
    settings_.WriteString(Section, "XPos2", Edit2->text().toStdString());
}
void TForm5::Edit3Change() {
    settings_.WriteString(Section, "YPos1", Edit3->text().toStdString());
}
void TForm5::Edit4Change() {
    settings_.WriteString(Section, "YPos2", Edit4->text().toStdString());
}

void TForm5::Edit1Exit() {
    NormaliseInteger(Edit1);
}
void TForm5::Edit2Exit() {
    NormaliseInteger(Edit2);
}
void TForm5::Edit3Exit() {
    NormaliseInteger(Edit3);
}
void TForm5::Edit4Exit() {
    NormaliseInteger(Edit4);
}

void TForm5::Button2Click() {
    // Erase stays disabled while the erase runs and is enabled again once RunHandler returns.
    Button2->setEnabled(false);
    RunHandler(messages_, [this] {
        // The main window offers the dialog only after a Load.
        if (!store_.IsLoaded())
            return;
        // The bounds come from the fields as they stand, not from the settings. A negative bound
        // such as x2 = -1 becomes 4294967295 in AreaBounds, which reaches past the map's edge.
        const int32_t x1 = IntegerOf(Edit1->text());
        const int32_t x2 = IntegerOf(Edit2->text());
        const int32_t y1 = IntegerOf(Edit3->text());
        const int32_t y2 = IntegerOf(Edit4->text());
        const size_t erased = EraseArea(store_, AreaBounds::FromIntegers(x1, x2, y1, y2));
        // The log shows the bounds as the signed integers that were typed.
        Log(QString("Clean Area X %1 to %2, Y %3 to %4: %5 items erased")
                .arg(x1)
                .arg(x2)
                .arg(y1)
                .arg(y2)
                .arg(erased));
    });
    Button2->setEnabled(true);
}

void TForm5::Button3Click() {
    // OK only closes the dialog; the settings were already written at each change.
    accept();
}

} // namespace morvane
