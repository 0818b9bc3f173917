#include "app/application_forms.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace morvane {

void ApplyClassicLook() {
    if (QStyle* style = QStyleFactory::create("Windows"))
        QApplication::setStyle(style);
    QFont font = QApplication::font();
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                      "Nimbus Sans", font.family()});
    font.setPointSize(8);
    QApplication::setFont(font);
}

TApplicationForms::TApplicationForms(UserMessages& messages)
    : Form1(Daten, messages), Form2(Daten, messages, &Form1), Daten(),
      Form4(Daten, messages, &Form1), Form5(Form1.Store(), Daten, messages, &Form1),
      Form6(Form1.Store(), Daten, messages, &Form1), Form7(&Form1) {
    Form1.ConnectDialogs(&Form2, &Form4, &Form5, &Form6, &Form7);
}

} // namespace morvane
