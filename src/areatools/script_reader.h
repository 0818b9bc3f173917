#pragma once
// Reading world scripts back: the items of a Sphere script ("[WORLDITEM 0e3d]"
// sections of KEY=value lines) or of a WSC world file ("SECTION WORLDITEM"
// blocks of "KEY value" lines), each with the line it starts on. The readers
// only read; whether an item fits the loaded map is the import's question.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "areatools/export_script.h"

namespace morvane {

// One item as the script gives it. Positions and heights are kept wide, so
// that a value far outside the map is reported as it stands.
struct ScriptItem {
    size_t Line = 0; // the line of the item's section header, counted from 1
    uint16_t Graphic = 0;
    uint16_t Color = 0;
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Z = 0;
    std::optional<int64_t> Map; // a Sphere position's fourth value
};

// Receives the items and the faults of a script in file order.
class ScriptSink {
public:
    virtual ~ScriptSink() = default;
    virtual void Item(const ScriptItem& item) = 0;
    // Items that follow one another with nothing reported between them; a
    // reader of many items passes them a batch at a time.
    virtual void Items(std::span<const ScriptItem> items) {
        for (const ScriptItem& item : items)
            Item(item);
    }
    // A line that cannot be read, or an item without a position or graphic.
    virtual void Error(size_t line, std::string message) = 0;
    // An item left out for the errors reported on it (called once per item,
    // after its errors).
    virtual void Rejected(size_t line) = 0;
};

// The format of a script by its content: the first line that is neither blank
// nor a "//" comment opens a "[" section (Sphere) or begins with "SECTION"
// (WSC). Nothing for any other text; Sphere for a script with no such line.
std::optional<ScriptFormat> DetectScriptFormat(std::string_view text);

// Sphere: sections "[WORLDITEM <graphic>]"; numbers beginning with 0 are
// hexadecimal, others decimal; "ID=" overrides the section's graphic;
// "P=x,y[,z[,m]]" in decimal; "COLOR=" by the number rule; other keys and
// other sections are passed over, and "[EOF]" ends the script.
void ReadSphereScript(std::string_view text, ScriptSink& sink);

// A large Sphere script can be read in pieces on several threads: every line
// that begins with "[" opens a section and starts the reader afresh, so a
// piece that begins with such a line reads exactly as it would within the
// whole text. Cuts the text before such lines into at most `count` pieces of
// about equal size, in file order; fewer when it has too few sections.
std::vector<std::string_view> SphereScriptPieces(std::string_view text, size_t count);

struct SpherePieceEnd {
    size_t Lines = 0;         // the piece's lines, to number the next piece's on
    bool EndOfScript = false; // "[EOF]": the pieces after this one are not read
};

// Reads one piece as ReadSphereScript reads a whole script, numbering its
// lines from 1.
SpherePieceEnd ReadSphereScriptPiece(std::string_view piece, ScriptSink& sink);

// WSC: "SECTION WORLDITEM" blocks with the keys ID, X, Y, Z and COLOR, in
// decimal or 0x hexadecimal, keys in any letter case, the value after a blank
// or "="; other keys and other sections are passed over.
void ReadWscScript(std::string_view text, ScriptSink& sink);

// Reads the script in the format its content shows; a text in neither format
// is one error on its first line.
void ReadScript(std::string_view text, ScriptSink& sink);

} // namespace morvane
