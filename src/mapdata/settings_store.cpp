#include "mapdata/settings_store.h"

// Bytes as stored: the settings are paths and numbers, no wide-character API.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <filesystem>
#include <span>
#include <unistd.h>

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"
#include "mapdata/file_reading.h"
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

// Loads the file as it is now; a missing file is an empty one. False when
// something is there that cannot be read as a file (a folder, no permission).
bool LoadInto(CSimpleIniA& ini, const std::string& path) {
    ini.SetSpaces(false);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return true;
    try {
        ByteBuffer bytes = ReadWholeFile(path);
        return ini.LoadData(reinterpret_cast<const char*>(bytes.data()), bytes.size()) >= 0;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    CSimpleIniA ini;
    LoadInto(ini, path_);
    const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr)
        return fallback;
    std::string text(value);
    if (text.size() > MaxValueLength)
        text.resize(MaxValueLength);
    return text;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    CSimpleIniA ini;
    // Never replace a file whose other keys could not be read.
    if (!LoadInto(ini, path_))
        throw UnableToWrite(path_);
    ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    std::string text;
    if (ini.Save(text) < 0)
        throw UnableToWrite(path_);
    try {
        WriteWholeFile(path_,
                       std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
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
