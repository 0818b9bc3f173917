#pragma once
// Errors about files outside the program. Their texts are the ones the user
// sees in the error box (editor) or on stderr (command line).

#include <stdexcept>
#include <string>

namespace morvane {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file <path>": a file could not be opened or created.
FileError CannotOpenFile(const std::string& path);
// "Unable to write to <path>": a write to an open or replaced file failed.
FileError UnableToWrite(const std::string& path);

// The same, followed by the system's reason for the errno value
// ("Cannot open file <path>: Permission denied").
FileError CannotOpenFile(const std::string& path, int error);
FileError UnableToWrite(const std::string& path, int error);

// The system's text for an errno value.
std::string SystemReason(int error);

} // namespace morvane
