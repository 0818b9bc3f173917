// The filter file's text: any bytes split into entries.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mainwindow/filter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::span<const char> text(reinterpret_cast<const char*>(bytes), size);
    size_t characters = 0;
    for (const std::string& entry : morvane::ParseFilterText(text)) {
        // Line ends and the NUL that ends the text never reach an entry.
        if (entry.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            __builtin_trap();
        characters += entry.size();
    }
    if (characters > size)
        __builtin_trap();
    return 0;
}
