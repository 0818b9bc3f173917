/*
 * Turns the [Files] keys of the settings into a MapChoice marked as coming from the settings file,
 * so that ResolveMapGeometry words its refusals in terms of those keys.
 */
#include "mapdata/map_settings.h"

#include "mapdata/file_error.h"
#include "mapdata/integer_text.h"

namespace morvane {

namespace {

std::optional<uint32_t> ReadCount(const TDaten& settings, const std::string& key) {
    const std::string text = settings.ReadString("Files", key, "");
    // An absent or empty key leaves that part of the choice unset.
    if (text.empty())
        return std::nullopt;
    const std::optional<int32_t> value = ParseInteger(text);
    // Unparsable text and negative values stop with a FileError. Hexadecimal above 0x7FFFFFFF
    // parses as negative and is refused too.
    if (!value || *value < 0)
        throw FileError("\"" + key + "\" in section [Files] of the settings file is \"" + text +
                        "\"; it must be a whole number of 0 or more");
    return static_cast<uint32_t>(*value);
}

} // namespace

MapChoice MapChoiceFromSettings(const TDaten& settings) {
    MapChoice choice;
    choice.From = MapChoice::Source::SettingsFile;
    choice.MapNumber = ReadCount(settings, "MapNumber");
    choice.Width = ReadCount(settings, "MapWidth");
    choice.Height = ReadCount(settings, "MapHeight");
    return choice;
}

} // namespace morvane
