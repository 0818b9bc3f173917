// morvane: the editor for a map's static items.

#include <QApplication>
#include <QIcon>
#include <exception>

#include "app/application_forms.h"
#include "app/command_line.h"

int main(int argc, char* argv[]) {
    if (std::optional<int> status = morvane::AnswerInformationOptions(argc, argv, MORVANE_VERSION))
        return *status;
    QApplication application(argc, argv);
    application.setApplicationName("Morvane");
    application.setApplicationVersion(MORVANE_VERSION);
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(MORVANE_APPLICATION_ID);
    QApplication::setWindowIcon(QIcon::fromTheme(MORVANE_APPLICATION_ID));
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
