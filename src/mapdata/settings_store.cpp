#include "mapdata/settings_store.h"

#include <filesystem>
#include <span>
#include <stdexcept>

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"
#include "mapdata/file_reading.h"
#include "mapdata/ini_text.h"
#include "mapdata/integer_text.h"

namespace morvane {

namespace {

constexpr size_t MaxValueLength = 2047;

std::string WithSeparator(std::string directory) {
    constexpr char separator = std::filesystem::path::preferred_separator;
    if (directory.empty() || directory.back() != separator)
        directory += separator;
    return directory;
}

// The file as it is now; a missing file is an empty one. Throws FileError when
// something is there that cannot be read as a settings file (a folder, a FIFO,
// no permission, more than MaxSettingsFileSize bytes).
IniText ReadSettingsText(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return IniText();
    ByteBuffer bytes = ReadWholeFile(path, MaxSettingsFileSize);
    return IniText(std::string(bytes.begin(), bytes.end()));
}

// For reads: what cannot be read holds no keys, so every read gives its default.
IniText ReadableSettingsText(const std::string& path) {
    try {
        return ReadSettingsText(path);
    } catch (const FileError&) {
        return IniText();
    }
}

} // namespace

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    std::optional<std::string> value = ReadableSettingsText(path_).Value(section, key);
    if (!value)
        return fallback;
    if (value->size() > MaxValueLength)
        value->resize(MaxValueLength);
    return *value;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    return ReadableSettingsText(path_).Value(section, key).has_value();
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    IniText text;
    // Never replace a file whose other keys could not be read.
    try {
        text = ReadSettingsText(path_);
    } catch (const FileReadError& error) {
        throw FileError("Unable to write to " + path_ + ": " + error.Reason());
    } catch (const FileError&) {
        throw UnableToWrite(path_);
    }
    try {
        if (!text.Set(section, key, value))
            return; // the file already says so: leave its bytes alone
    } catch (const std::invalid_argument&) {
        throw FileError("Unable to write to " + path_ + ": a value cannot hold a line break");
    }
    try {
        WriteWholeFile(path_, std::span(reinterpret_cast<const uint8_t*>(text.Bytes().data()),
                                        text.Bytes().size()));
    } catch (const FileError&) {
        throw UnableToWrite(path_);
    }
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                             int32_t fallback) const {
    return IntegerOr(ReadString(section, key, ""), fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

TDaten::TDaten() : TDaten(std::filesystem::current_path().string()) {}

TDaten::TDaten(const std::string& directory)
    : SettingsDir(WithSeparator(directory)), SettingsFile(SettingsDir + FileName) {}

} // namespace morvane
