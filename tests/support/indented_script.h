#pragma once
// A script with a blank before every line: the readers trim it away, so the
// text means the same, but no line has the exact shape the export writes and
// every line takes the reader's general handling. The tests and the fuzz
// target compare the two readings.

#include <string>
#include <string_view>

namespace morvane::test {

inline std::string Indented(std::string_view text) {
    std::string indented;
    if (text.starts_with("\xEF\xBB\xBF")) {
        indented = "\xEF\xBB\xBF";
        text.remove_prefix(3);
    }
    bool lineStart = true;
    for (char c : text) {
        if (lineStart)
            indented += ' ';
        indented += c;
        lineStart = c == '\n';
    }
    return indented;
}

} // namespace morvane::test
