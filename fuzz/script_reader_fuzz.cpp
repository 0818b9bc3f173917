// The script readers on any bytes. Beside not crashing, two properties of the
// Sphere reader are checked on every input:
// - the export's lines, which the reader takes by a shortcut, mean what they
//   mean to its general line handling: the text with a blank before every
//   line (which only the general handling takes) reads the same;
// - the text cut into pieces before its sections, each piece read on its own
//   and its lines counted on, reads as the whole text.
// The first byte chooses the number of pieces (1 to 8); the rest is the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areatools/script_reader.h"
#include "support/indented_script.h"

using namespace morvane;

namespace {

// Every report in order, with lines counted on by `lineOffset`.
struct Recorder : ScriptSink {
    std::vector<std::string> Reports;
    size_t LineOffset = 0;

    void Item(const ScriptItem& item) override {
        Reports.push_back("item " + std::to_string(item.Line + LineOffset) + " " +
                          std::to_string(item.Graphic) + " " + std::to_string(item.Color) + " " +
                          std::to_string(item.X) + "," + std::to_string(item.Y) + "," +
                          std::to_string(item.Z) +
                          (item.Map ? "," + std::to_string(*item.Map) : ""));
    }
    void Error(size_t line, std::string message) override {
        Reports.push_back("error " + std::to_string(line + LineOffset) + " " + message);
    }
    void Rejected(size_t line) override {
        Reports.push_back("rejected " + std::to_string(line + LineOffset));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return 0;
    const size_t pieceCount = 1 + bytes[0] % 8;
    const std::string_view text(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    Recorder whole;
    ReadScript(text, whole);
    Recorder indented;
    ReadScript(morvane::test::Indented(text), indented);
    if (indented.Reports != whole.Reports)
        __builtin_trap();

    Recorder sphere;
    ReadSphereScript(text, sphere);
    Recorder pieces;
    std::string joined;
    bool ended = false;
    for (std::string_view piece : SphereScriptPieces(text, pieceCount)) {
        if (!joined.empty() && !piece.starts_with('['))
            __builtin_trap();
        joined += piece;
        const SpherePieceEnd end = ReadSphereScriptPiece(piece, pieces);
        if ((ended = end.EndOfScript))
            break;
        pieces.LineOffset += end.Lines;
    }
    if (pieces.Reports != sphere.Reports || (ended ? !text.starts_with(joined) : joined != text))
        __builtin_trap();
    return 0;
}
