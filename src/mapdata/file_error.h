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

} // namespace morvane
