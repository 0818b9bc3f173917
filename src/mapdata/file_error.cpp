#include "mapdata/file_error.h"

namespace morvane {

FileError CannotOpenFile(const std::string& path) {
    return FileError("Cannot open file " + path);
}

FileError UnableToWrite(const std::string& path) {
    return FileError("Unable to write to " + path);
}

} // namespace morvane
