// morvane: the editor for a map's static items.

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <exception>

#include "mainwindow/application_forms.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setApplicationName("Morvane");
    if (QStyle* style = QStyleFactory::create("Windows"))
        application.setStyle(style);
    // An 8-point sans serif with the narrow metrics the window's bounds were
    // laid out for, where one is installed.
    QFont font = QApplication::font();
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                      "Nimbus Sans", font.family()});
    font.setPointSize(8);
    QApplication::setFont(font);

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
