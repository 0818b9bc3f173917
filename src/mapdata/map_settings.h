#pragma once
// The editor's map choice: the optional keys "MapNumber", "MapWidth" and
// "MapHeight" of section [Files], for custom sizes and for index files whose
// name and size do not say which map they are. The program only reads them;
// users add them by hand.

#include "mapdata/map_geometry.h"
#include "mapdata/settings_store.h"

namespace morvane {

// The keys that are set (a missing or empty key says nothing). A value that
// is not a whole number of 0 or more throws FileError naming the key.
MapChoice MapChoiceFromSettings(const TDaten& settings);

} // namespace morvane
