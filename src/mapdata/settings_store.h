#pragma once
// The settings file "tarvo.ini" and the folder it lies in. Nothing is cached:
// every read asks the file on disk and every write reaches the disk before it
// returns.

#include <cstdint>
#include <string>

namespace morvane {

// A settings file larger than this is no settings file: it is refused unread.
inline constexpr uint64_t MaxSettingsFileSize = uint64_t{1} << 20;

// One INI file read and written through, section, key and default named on
// every call. Section and key names match without regard to case. A write
// changes only the line of its key (or adds one); every other byte stays.
// A file that cannot be read (a folder, a FIFO, larger than
// MaxSettingsFileSize) gives every read its default and refuses every write.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& FileName() const { return path_; }

    // The stored text (at most 2047 characters), or the default when the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Whether the file holds the key (with any value).
    bool HasKey(const std::string& section, const std::string& key) const;
    // Creates the file, section or key as needed; a value the key already
    // holds writes nothing. Throws FileError "Unable to write to <path>"
    // (with the reason when the file was refused) when the file cannot be
    // written, and then leaves the file as it was.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Decimal (optionally signed) or hexadecimal ("0x", "0X", "$"); the default
    // for a missing key, an empty value or any other text.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // An integer that is non-zero; the default when the value is not a number.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
    // "1" or "0".
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string path_;
};

// The settings store: the folder that was current when it was created, and the
// settings file in it.
class TDaten {
public:
    static constexpr const char* FileName = "tarvo.ini";

    // Takes the current directory.
    TDaten();
    // Takes the given folder (as if it were the current one).
    explicit TDaten(const std::string& directory);

    // The folder, ending in the native separator.
    const std::string SettingsDir;
    IniFile SettingsFile;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const {
        return SettingsFile.ReadString(section, key, fallback);
    }
    bool HasKey(const std::string& section, const std::string& key) const {
        return SettingsFile.HasKey(section, key);
    }
    void WriteString(const std::string& section, const std::string& key, const std::string& value) {
        SettingsFile.WriteString(section, key, value);
    }
    int32_t ReadInteger(const std::string& section, const std::string& key,
                        int32_t fallback) const {
        return SettingsFile.ReadInteger(section, key, fallback);
    }
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const {
        return SettingsFile.ReadBool(section, key, fallback);
    }
    void WriteBool(const std::string& section, const std::string& key, bool value) {
        SettingsFile.WriteBool(section, key, value);
    }
};

} // namespace morvane
