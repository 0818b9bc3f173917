#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>

namespace morvane {

std::optional<int> AnswerInformationOptions(int argc, char* argv[], const char* version) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Edit the static items of a tile-based game map in its statics files.\n"
        "The settings file, tarvo.ini, and the filter list, tarvofil.txt, lie in the\n"
        "folder the editor starts in.");
    // Qt's own help option would also offer --help-all, which lists Qt's options
    // and needs an application object.
    const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
    parser.addOption(help);
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Qt's own options are single-dash words (-platform, -reverse): read them as
    // words, not as bundles of one-letter options such as -v, and let
    // QApplication take them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.parse(arguments);

    if (parser.isSet(versionOption)) {
        std::printf("morvane %s\n", version);
        return 0;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser does not know the program's name.
        QString text = parser.helpText();
        text.replace("<executable_name>", "morvane");
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace morvane
