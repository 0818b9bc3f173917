#include "areatools/area_cleaner_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "areatools/area_erase.h"
#include "areatools/area_fields.h"

namespace morvane {

namespace {

constexpr const char* Section = "Custom";

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, QRect bounds) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, QRect bounds) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(name);
    edit->setGeometry(bounds);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect bounds) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    button->setGeometry(bounds);
    // Neither the default nor the cancel button: Enter and Escape do nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TForm5::TForm5(StaticsStore& store, TDaten& settings, UserMessages& messages, QWidget* parent)
    : FixedDialog("Area Cleaner", 252, 78, parent), store_(store), settings_(settings),
      messages_(messages) {
    setObjectName("Form5");

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, 249, 57);
    // The labels' bounds are widened to the right: the captions are drawn from
    // their left edge, and the font the system substitutes may be wider.
    Label1 = MakeLabel(Panel1, "Label1", "(X) From", QRect(8, 12, 46, 13));
    Edit1 = MakeEdit(Panel1, "Edit1", "0", QRect(56, 8, 81, 21));
    Label2 = MakeLabel(Panel1, "Label2", "to", QRect(144, 12, 14, 13));
    Edit2 = MakeEdit(Panel1, "Edit2", "6144", QRect(160, 8, 81, 21));
    Label3 = MakeLabel(Panel1, "Label3", "(Y) From", QRect(8, 36, 46, 13));
    Edit3 = MakeEdit(Panel1, "Edit3", "0", QRect(56, 32, 81, 21));
    Label4 = MakeLabel(Panel1, "Label4", "to", QRect(144, 36, 14, 13));
    Edit4 = MakeEdit(Panel1, "Edit4", "4096", QRect(160, 32, 81, 21));
    Button2 = MakeButton(this, "Button2", "Erase", QRect(112, 60, 65, 16));
    Button3 = MakeButton(this, "Button3", "OK", QRect(184, 60, 65, 16));

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button2);
    setTabOrder(Button2, Button3);

    connect(Edit1, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit2Change));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit3Change));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm5::Edit4Change));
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
    // Each restored text that differs fires its change handler, which stores it back.
    Edit1->setText(QString::number(settings_.ReadInteger(Section, "XPos1", 0)));
    Edit2->setText(QString::number(settings_.ReadInteger(Section, "XPos2", 0)));
    Edit3->setText(QString::number(settings_.ReadInteger(Section, "YPos1", 0)));
    Edit4->setText(QString::number(settings_.ReadInteger(Section, "YPos2", 0)));
}

void TForm5::Edit1Change() {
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
    Button2->setEnabled(false);
    RunHandler(messages_, [this] {
        // The main window offers the dialog only after a Load.
        if (store_.IsLoaded())
            EraseArea(store_, AreaBounds::FromIntegers(FieldInteger(Edit1), FieldInteger(Edit2),
                                                       FieldInteger(Edit3), FieldInteger(Edit4)));
    });
    Button2->setEnabled(true);
}

void TForm5::Button3Click() {
    accept();
}

} // namespace morvane
