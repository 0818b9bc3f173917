#pragma once
// Reading what a manual page documents and what a program's --help names, so
// that the tests can hold one against the other.

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace morvane::test {

// The heads of a manual page's tagged paragraphs (the line after each .TP),
// where the page names a command or an option, as plain text: font changes
// (\fB, \fI, \fR, \fP) dropped and escaped hyphens (\-) read as hyphens.
inline std::vector<std::string> ManualPageHeads(const std::string& path) {
    static const std::regex fontChange(R"(\\f[BIRP])");
    std::string text = std::regex_replace(ReadText(path), fontChange, "");
    for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);

    std::vector<std::string> heads;
    std::istringstream lines(text);
    bool tagged = false;
    for (std::string line; std::getline(lines, line);) {
        if (tagged)
            heads.push_back(line);
        tagged = line == ".TP";
    }
    return heads;
}

// The options a --help text lists: the words starting with a dash in the
// option column (up to the first run of two blanks) of each option line.
inline std::set<std::string> OptionsListed(const std::string& help) {
    static const std::regex option(R"(--?[A-Za-z?][\w-]*)");
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] != '-')
            continue;
        const std::string column = line.substr(start, line.find("  ", start) - start);
        for (std::sregex_iterator it(column.begin(), column.end(), option), end; it != end; ++it)
            options.insert(it->str());
    }
    return options;
}

// Whether a head names the option as a word of its own ("--out" is not named
// by "--out-index").
inline bool HeadNames(const std::string& head, const std::string& name) {
    const std::regex word("(^|[^\\w-])" + std::regex_replace(name, std::regex(R"([?])"), R"(\?)") +
                          "($|[^\\w-])");
    return std::regex_search(head, word);
}

} // namespace morvane::test
