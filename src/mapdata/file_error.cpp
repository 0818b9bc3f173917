/*
 * Builds the user-facing FileError texts. When an errno value is given, the system's text for it
 * follows the message.
 */
#include "mapdata/file_error.h"

#include <cstring>

namespace morvane {

FileError CannotOpenFile(const std::string& path) {
    return FileError("Cannot open file " + path);
}

FileError UnableToWrite(const std::string& path) {
    return FileError("Unable to write to " + path);
}

FileError CannotOpenFile(const std::string& path, int error) {
    return FileError("Cannot open file " + path + ": " + SystemReason(error));
}

FileError UnableToWrite(const std::string& path, int error) {
    return FileError("Unable to write to " + path + ": " + SystemReason(error));
}

// strerror's text is copied into a string at once, since a later call may reuse its buffer.
std::string SystemReason(int error) {
    return std::strerror(error);
}

} // namespace morvane
