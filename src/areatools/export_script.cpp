/*
 * Writes exported statics as Sphere or WSC script text through an ExportFile. openExportFile wraps
 * an AtomicFile, and each item writer reserves a fixed-size slot in the 1 MiB buffer, fills it
 * with the decimal and hexadecimal helpers and commits only the bytes it used. Flush hands the
 * full buffer to the file. The first write error is kept in failure_ and drops the AtomicFile, so
 * nothing more is written; Close() commits the temporary only when no error came first.
 */
#include "areatools/export_script.h"

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"

#include <cstring>

namespace morvane {

namespace {

// One buffer of 1 MiB, allocated once per file; Append and Reserve flush it before it would
// overflow.
constexpr size_t BufferSize = size_t{1} << 20;

// The longest Sphere item is 111 bytes: "[WORLDITEM 0ffff]" 17, the serial 15,
// the attribute 10, "COLOR=0ffff" 11, "P=" with two 10-digit and one
// 11-character number 35 and a 10-digit map number 11, each with up to two
// line-end bytes, and the empty line.
// The longest WSC item is 150 bytes: 13 lines with two line-end bytes each,
// two 10-digit serials, a 5-digit graphic and colour, 10-digit X and Y, an
// 11-character Z, and 55 bytes of fixed text.
constexpr size_t LongestItem = 256;

// Returns the position after the copied text, so calls chain as out = Put(out, ...).
inline char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The two-character texts of 0 to 99 in order, so the pair for n starts at offset 2 * n.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                              "34353637383940414243444546474849505152535455565758596061626364656667"
                              "6869707172737475767778798081828384858687888990919293949596979899";

inline int DecimalDigits(uint32_t value) {
    int digits = 1;
    // The limit is 64-bit so that multiplying it by 10 cannot wrap; the digits < 10 bound stops
    // the loop for values of 10 digits. For example, 12345 stops at limit 100000 with 5 digits.
    for (uint64_t limit = 10; digits < 10 && value >= limit; limit *= 10)
        ++digits;
    return digits;
}

// Unsigned decimal, two digits at a time from the right.
inline char* PutDecimal(char* out, uint32_t value) {
    // The end is known first so that digits can be written right to left. For 12345: end is out +
    // 5, "45" goes to places 3 and 4, then "23" to places 1 and 2, then '1' to place 0.
    char* const end = out + DecimalDigits(value);
    char* at = end;
    while (value >= 100) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * value, 2);
    } else {
        *--at = static_cast<char>('0' + value);
    }
    return end;
}

// Signed decimal, a "-" before negative values.
inline char* PutDecimal(char* out, int32_t value) {
    if (value >= 0)
        return PutDecimal(out, static_cast<uint32_t>(value));
    *out++ = '-';
    // Negating in unsigned arithmetic keeps INT32_MIN in range: -2147483648 becomes 2147483648u,
    // which has no signed counterpart.
    return PutDecimal(out, 0u - static_cast<uint32_t>(value));
}

// Lower-case hexadecimal digits, no leading zeros, at least one digit.
char* PutHex(char* out, uint16_t value) {
    // Counts the significant hexadecimal digits; for example, 0x1A3 gives 3 and is written as
    // "1a3".
    int digits = value > 0xFFF ? 4 : value > 0xFF ? 3 : value > 0xF ? 2 : 1;
    for (int i = digits - 1; i >= 0; --i)
        *out++ = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
    return out;
}

} // namespace

ExportFile::ExportFile(std::unique_ptr<AtomicFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), buffer_(new char[BufferSize]) {}

// Dropping the file unclosed drops its temporary: no partial script appears.
ExportFile::~ExportFile() = default;

void ExportFile::Fail(const std::exception& error) {
    failed_ = true;
    failure_ = error.what();
    // Dropping the AtomicFile discards its temporary and turns every later Flush, Append and Close
    // into a no-op that writes nothing.
    file_.reset();
}

void ExportFile::Flush() {
    if (used_ > 0 && file_) {
        try {
            file_->Write({reinterpret_cast<const uint8_t*>(buffer_.get()), used_});
        } catch (const FileError& error) {
            Fail(error);
        }
    }
    // Emptied even after a failed write, so that Reserve and Append keep reusing the buffer
    // without writing.
    used_ = 0;
}

void ExportFile::Append(std::string_view bytes) {
    if (used_ + bytes.size() > BufferSize)
        Flush();
    // A text longer than the whole buffer bypasses it and is written straight after the flush,
    // which keeps the byte order.
    if (bytes.size() > BufferSize) {
        if (file_) {
            try {
                file_->Write({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            } catch (const FileError& error) {
                Fail(error);
            }
        }
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

// Flushing first leaves room for count bytes as long as count is at most BufferSize; nothing
// checks larger counts.
char* ExportFile::Reserve(size_t count) {
    if (used_ + count > BufferSize)
        Flush();
    return buffer_.get() + used_;
}

bool ExportFile::Close() {
    // Already closed or already failed: returns the earlier outcome without writing again.
    if (!file_)
        return !failed_;
    Flush();
    if (file_) {
        try {
            // Commit runs only if the final flush did not drop the file.
            file_->Commit();
            file_.reset();
        } catch (const FileError& error) {
            Fail(error);
        }
    }
    return !failed_;
}

std::unique_ptr<ExportFile> openExportFile(const std::string& path, std::string* failure) {
    try {
        return std::unique_ptr<ExportFile>(
            new ExportFile(std::make_unique<AtomicFile>(path), path));
    } catch (const FileError& error) {
        if (failure)
            *failure = error.what();
        return nullptr;
    }
}

ExportItem applyPositionShift(const ExportItem& item, const PositionShift& shift) {
    ExportItem moved = item;
    // Unsigned arithmetic wraps modulo 2^32 instead of overflowing a signed value. For example, X
    // 1000 with origin 900 and new corner 50 gives 150.
    moved.X = item.X - static_cast<uint32_t>(shift.OriginX) + static_cast<uint32_t>(shift.NewX);
    moved.Y = item.Y - static_cast<uint32_t>(shift.OriginY) + static_cast<uint32_t>(shift.NewY);
    moved.Z =
        static_cast<int32_t>(static_cast<uint32_t>(item.Z) + static_cast<uint32_t>(shift.ZLevel));
    return moved;
}

namespace {

// One item's lines with the line ending fixed at compile time, so that every
// piece of text is copied with a constant length.
template <LineEnding Ending> void WriteSphereLines(ExportFile& file, const ExportItem& item) {
    constexpr std::string_view eol = Ending == LineEnding::LF ? "\n" : "\r\n";
    constexpr std::string_view fixed = Ending == LineEnding::LF
                                           ? "]\nSERIAL=04000000\nATTR=08010\n"
                                           : "]\r\nSERIAL=04000000\r\nATTR=08010\r\n";
    // LongestItem covers the longest item text, so one reservation is enough and the pointer stays
    // valid until Commit.
    char* const text = file.Reserve(LongestItem);
    char* out = Put(text, "[WORLDITEM 0");
    out = PutHex(out, item.Graphic);
    out = Put(out, fixed);
    if (item.Color != 0) {
        out = Put(out, "COLOR=0");
        out = PutHex(out, item.Color);
        out = Put(out, eol);
    }
    out = Put(out, "P=");
    out = PutDecimal(out, item.X);
    *out++ = ',';
    out = PutDecimal(out, item.Y);
    *out++ = ',';
    out = PutDecimal(out, item.Z);
    if (item.Map != 0) {
        *out++ = ',';
        out = PutDecimal(out, item.Map);
    }
    out = Put(out, eol);
    out = Put(out, eol);
    // Commits exactly the bytes written; the rest of the reservation stays free for the next item.
    file.Commit(static_cast<size_t>(out - text));
}

} // namespace

// Chooses the template instance once per item, so that the line-ending texts inside it are
// constants.
void writeSphereItem(ExportFile& file, const ExportItem& item, LineEnding ending) {
    if (ending == LineEnding::LF)
        WriteSphereLines<LineEnding::LF>(file, item);
    else
        WriteSphereLines<LineEnding::CRLF>(file, item);
}

namespace {

template <LineEnding Ending>
void WriteWscLines(ExportFile& file, const ExportItem& item, uint32_t serial) {
    constexpr std::string_view eol = Ending == LineEnding::LF ? "\n" : "\r\n";
    constexpr std::string_view opening =
        Ending == LineEnding::LF ? "\n{\nSERIAL " : "\r\n{\r\nSERIAL ";
    constexpr std::string_view name =
        Ending == LineEnding::LF ? "\nNAME #\nID " : "\r\nNAME #\r\nID ";
    constexpr std::string_view closing = Ending == LineEnding::LF
                                             ? "\nCONT -1\nTYPE 255\n}\n\n"
                                             : "\r\nCONT -1\r\nTYPE 255\r\n}\r\n\r\n";
    char* const text = file.Reserve(LongestItem);
    char* out = Put(text, "SECTION WORLDITEM ");
    out = PutDecimal(out, serial);
    out = Put(out, opening);
    // The serial appears twice, in the section header and on the SERIAL line.
    out = PutDecimal(out, serial);
    out = Put(out, name);
    // The graphic and colour are written in decimal here, unlike the hexadecimal of the Sphere
    // form.
    out = PutDecimal(out, uint32_t{item.Graphic});
    out = Put(out, eol);
    out = Put(out, "X ");
    out = PutDecimal(out, item.X);
    out = Put(out, eol);
    out = Put(out, "Y ");
    out = PutDecimal(out, item.Y);
    out = Put(out, eol);
    out = Put(out, "Z ");
    out = PutDecimal(out, item.Z);
    out = Put(out, eol);
    out = Put(out, "COLOR ");
    out = PutDecimal(out, uint32_t{item.Color});
    out = Put(out, closing);
    file.Commit(static_cast<size_t>(out - text));
}

} // namespace

void writeWscItem(ExportFile& file, const ExportItem& item, uint32_t serial, LineEnding ending) {
    if (ending == LineEnding::LF)
        WriteWscLines<LineEnding::LF>(file, item, serial);
    else
        WriteWscLines<LineEnding::CRLF>(file, item, serial);
}

} // namespace morvane
