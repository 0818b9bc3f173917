#pragma once
// The export script file: static items as "Sphere" world-item definitions
// (one bracketed header line and key=value lines per item) or as a WSC world
// file (numbered "SECTION WORLDITEM" blocks of "KEY value" lines).

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace morvane {

// The values written for one static item.
struct ExportItem {
    uint16_t Graphic = 0; // the raw graphic number, not the item ID
    uint32_t X = 0;
    uint32_t Y = 0;
    // Sphere: the record's Z byte taken unsigned (0 … 255); WSC: the signed
    // height (-128 … 127). Either before any shift.
    int32_t Z = 0;
    uint16_t Color = 0;
    // The map the item stands on: the server puts an item without one on map 0.
    uint32_t Map = 0;

    friend bool operator==(const ExportItem&, const ExportItem&) = default;
};

// The move of an exported area: the corner (OriginX, OriginY) lands on (NewX,
// NewY), and ZLevel is added to every Z.
struct PositionShift {
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t NewX = 0;
    int32_t NewY = 0;
    int32_t ZLevel = 0;
};

// LF (the "Unix" option) or CR LF, written as bytes.
enum class LineEnding { LF, CRLF };

// "Sphere" or "UOX" (WSC world files) in the export dialog.
enum class ScriptFormat { Sphere, Wsc };

class AtomicFile;

// An export file open for writing: bytes written unchanged through a large
// buffer to a temporary file, which Close() puts in place of the file only
// when every byte was written. An export file dropped without Close(), or
// whose writing failed, leaves the old file (or none) as it was.
class ExportFile {
public:
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    void Append(std::string_view bytes);
    // Room for at least count (at most 1 MiB) bytes at the end of the buffer;
    // Commit(n) then appends the first n of them.
    char* Reserve(size_t count);
    void Commit(size_t count) { used_ += count; }
    // Writes what is buffered and puts the complete file in place. True when
    // every byte reached the disk and the file replaced the old one.
    bool Close();
    const std::string& Path() const { return path_; }
    // Why writing failed (the system's reason), once Close() returned false.
    const std::string& Failure() const { return failure_; }

private:
    friend std::unique_ptr<ExportFile> openExportFile(const std::string& path,
                                                      std::string* failure);
    ExportFile(std::unique_ptr<AtomicFile> file, std::string path);
    void Flush();
    void Fail(const std::exception& error);

    std::unique_ptr<AtomicFile> file_;
    std::string path_;
    std::string failure_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

// Starts the file's temporary; nothing when it cannot be made (an empty path,
// a missing folder, no permission, a path that is not a regular file), with
// the reason in *failure when given.
std::unique_ptr<ExportFile> openExportFile(const std::string& path, std::string* failure = nullptr);

// The item moved by the shift, in 32-bit arithmetic that wraps modulo 2^32.
ExportItem applyPositionShift(const ExportItem& item, const PositionShift& shift);

// Appends the lines of one item, each ended by the line ending:
// "[WORLDITEM 0<graphic hex>]", "SERIAL=04000000", "ATTR=08010",
// "COLOR=0<colour hex>" (only for a colour other than 0), "P=<X>,<Y>,<Z>"
// (",<map>" added for a map other than 0), "".
void writeSphereItem(ExportFile& file, const ExportItem& item, LineEnding ending);

// Appends one item as WSC world item number serial (counted from 1 in file
// order), all numbers decimal: "SECTION WORLDITEM <n>", "{", "SERIAL <n>",
// "NAME #", "ID <graphic>", "X <x>", "Y <y>", "Z <z>", "COLOR <colour>",
// "CONT -1", "TYPE 255", "}", "". SERIAL is there because a widely used
// server's import stops at the first item without one; TYPE 255 marks an item
// to be frozen into the statics.
void writeWscItem(ExportFile& file, const ExportItem& item, uint32_t serial, LineEnding ending);

} // namespace morvane
