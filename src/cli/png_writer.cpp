/*
 * Writes PNG pictures through a module found at run time. ModuleCandidates lists the places to
 * look, LoadModule opens the first one that exports the save function, and WritePng checks the
 * size, calls the function and turns its PngResult codes into exceptions. The module is looked up
 * once, on the first WritePng call. If that lookup throws, the static is left uninitialized and
 * the next call tries again.
 */
#include "cli/png_writer.h"

#include <dlfcn.h>
#include <filesystem>
#include <limits>
#include <vector>

#include "cli/commands.h"
#include "cli/png_module_abi.h"
#include "mapdata/file_error.h"

namespace morvane::cli {

namespace {

namespace fs = std::filesystem;

// Beside the program in the build tree; in the library folder once installed.
std::vector<fs::path> ModuleCandidates() {
    std::error_code error;
    // The program's own path on Linux. When it cannot be read, the list is empty and LoadModule
    // reports the module as not installed.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path folder = program.parent_path();
    return {folder / PngModuleName,
            (folder / MORVANE_PNG_MODULE_FROM_BINDIR / PngModuleName).lexically_normal()};
}

PngSave LoadModule() {
    std::string reasons;
    for (const fs::path& candidate : ModuleCandidates()) {
        // Missing candidates are skipped without a reason; only failed loads add one.
        if (!fs::exists(candidate))
            continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reasons += std::string("; ") + ::dlerror();
            continue;
        }
        if (void* function = ::dlsym(module, PngSaveFunction))
            return reinterpret_cast<PngSave>(function);
        reasons += "; " + candidate.string() + " has no " + PngSaveFunction;
    }
    throw CommandFailed(std::string("cannot load the PNG writer ") + PngModuleName +
                        (reasons.empty() ? " (not installed beside morvane-cli)" : reasons));
}

} // namespace

void WritePng(const std::string& path, std::span<const uint32_t> pixels, uint32_t width,
              uint32_t height) {
    // INT_MAX / 4 keeps both sides convertible to int and width * 4, the row length in bytes,
    // within int. The pixel count check makes sure the span holds width * height words.
    constexpr uint32_t largest = std::numeric_limits<int>::max() / 4;
    if (width > largest || height > largest || pixels.size() < size_t{width} * height)
        throw CommandFailed("a picture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels is too large");
    static const PngSave save = LoadModule();
    switch (save(path.c_str(), pixels.data(), static_cast<int>(width), static_cast<int>(height))) {
    case PngSaved:
        return;
    case PngCannotOpen:
        throw CannotOpenFile(path);
    case PngNoMemory:
        throw CommandFailed("not enough memory for a picture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels");
    // PngCannotWrite and any other code.
    default:
        throw UnableToWrite(path);
    }
}

} // namespace morvane::cli
