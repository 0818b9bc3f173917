// morvane: the editor for a map's static items.

#include <QApplication>
#include <exception>

#include "app/application_forms.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setApplicationName("Morvane");
    morvane::ApplyClassicLook();

    morvane::QtUserMessages messages;
    try {
        morvane::TApplicationForms forms(messages);
        forms.Form1.show();
        return application.exec();
    } catch (const std::exception& error) {
        messages.ShowError(QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
