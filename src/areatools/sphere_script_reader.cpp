// Sphere scripts: "[WORLDITEM <graphic>]" sections of KEY=value lines.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "areatools/script_reader.h"
#include "areatools/script_text.h"

namespace morvane {

namespace {

using namespace script_text;

// Sphere's number rule: a number that begins with 0 is hexadecimal (the "0"
// is part of the digits), any other is decimal.
std::optional<int64_t> SphereNumber(std::string_view text) {
    if (text.starts_with('0'))
        return Digits(text, 16);
    return Decimal(text);
}

// The message for a graphic or colour that is not a 16-bit number, or nothing.
std::optional<std::string> Unsigned16Fault(std::string_view what, std::string_view text,
                                           std::optional<int64_t> value) {
    if (IsName(text))
        return std::string(what) + " \"" + std::string(text) +
               "\" is a name, not a number; names cannot be resolved";
    if (!value)
        return std::string(what) + " \"" + std::string(text) + "\" cannot be read";
    if (*value < 0 || *value > 0xFFFF)
        return std::string(what) + " \"" + std::string(text) + "\" is not in 0 to 0xFFFF";
    return std::nullopt;
}

// The pieces of the lines the export writes. Each moves `at` past what it
// read, and reads nothing at or beyond `end`.

// Compared eight bytes at a time: the texts are constants, so this unrolls
// into a few loads and compares instead of a call.
template <size_t N> bool Skip(const char*& at, const char* end, const char (&text)[N]) {
    constexpr size_t length = N - 1;
    if (static_cast<size_t>(end - at) < length)
        return false;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t have, want;
        std::memcpy(&have, at + i, 8);
        std::memcpy(&want, text + i, 8);
        if (have != want)
            return false;
    }
    for (; i < length; ++i)
        if (at[i] != text[i])
            return false;
    at += length;
    return true;
}

// A line end as the export writes them, LF or CR LF.
bool SkipLineEnd(const char*& at, const char* end, bool crlf) {
    return crlf ? Skip(at, end, "\r\n") : Skip(at, end, "\n");
}

// Where the next line starts when the line ends at `at` (LF, CR LF, or a CR
// or nothing at the end of the text); nullptr when more follows on the line.
const char* AfterLineEnd(const char* at, const char* end) {
    if (at == end)
        return end;
    if (*at == '\n')
        return at + 1;
    if (*at == '\r' && (at + 1 == end || at[1] == '\n'))
        return at + 1 == end ? end : at + 2;
    return nullptr;
}

// Where the next line starts, whatever this one holds.
const char* PastLine(const char* at, const char* end) {
    const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at));
    return found ? static_cast<const char*>(found) + 1 : end;
}

// The value of each hexadecimal digit, -1 for any other byte.
constexpr auto HexDigits = [] {
    std::array<int8_t, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        digits['a' + i] = static_cast<int8_t>(10 + i);
        digits['A' + i] = static_cast<int8_t>(10 + i);
    }
    return digits;
}();

// "0" and one to four hexadecimal digits: the export's graphics and colours,
// which the number rule reads as hexadecimal, always within 16 bits.
// Inlined: it runs once or twice for every item of a script.
[[gnu::always_inline]] inline bool ExportedHex(const char*& at, const char* end, uint16_t& value) {
    if (at == end || *at != '0')
        return false;
    if (end - at >= 6) {
        // Five characters looked up at once: the number of digits (mostly
        // 3 or 4, in no order) then costs no branch per digit.
        int digit[5];
        unsigned valid = 0;
        for (int i = 0; i < 5; ++i) {
            digit[i] = HexDigits[static_cast<uint8_t>(at[1 + i])];
            valid |= unsigned{digit[i] >= 0} << i;
        }
        const int digits = std::countr_one(valid);
        if (digits < 1 || digits > 4)
            return false;
        const unsigned all = unsigned(digit[0] & 15) << 12 | unsigned(digit[1] & 15) << 8 |
                             unsigned(digit[2] & 15) << 4 | unsigned(digit[3] & 15);
        value = static_cast<uint16_t>(all >> (4 * (4 - digits)));
        at += 1 + digits;
        return true;
    }
    const char* digit = at + 1;
    const char* const last = digit + std::min<ptrdiff_t>(end - digit, 5);
    unsigned number = 0;
    for (; digit != last; ++digit) {
        const int d = HexDigits[static_cast<uint8_t>(*digit)];
        if (d < 0)
            break;
        number = number * 16 + static_cast<unsigned>(d);
    }
    const ptrdiff_t digits = digit - at - 1;
    if (digits < 1 || digits > 4)
        return false;
    value = static_cast<uint16_t>(number);
    at = digit;
    return true;
}

// The value of one to seven decimal digits at `at` when eight bytes can be
// read there, found without a branch per digit (the lengths of coordinates
// vary from item to item, which a digit loop's exit mispredicts); 0 digits
// when there is no such run.
struct ShortDecimal {
    int64_t Value = 0;
    size_t Digits = 0;
};

ShortDecimal ReadShortDecimal(const char* at) {
    uint64_t bytes;
    std::memcpy(&bytes, at, 8);
    // Each byte less '0': a digit becomes 0 … 9, anything else has a bit in
    // its high half, or reaches it when 6 is added. A carry out of a byte
    // only disturbs the bytes after the first non-digit.
    const uint64_t values = bytes ^ 0x3030303030303030u;
    const uint64_t others = (values | (values + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
    const size_t digits = others == 0 ? 8 : static_cast<size_t>(std::countr_zero(others)) / 8;
    if (digits == 0 || digits == 8)
        return {};
    // The digits moved to the high bytes, zeros before them, then combined
    // in pairs, fours and eights (the first byte is the first digit).
    uint64_t v = values << (8 * (8 - digits));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    return {static_cast<int64_t>(v), digits};
}

// An optional "-" and one to ten decimal digits, as Decimal reads them.
bool ExportedDecimal(const char*& at, const char* end, int64_t& value) {
    const char* digit = at;
    const bool negative = digit != end && *digit == '-';
    if (negative)
        ++digit;
    int64_t number = 0;
    if (end - digit >= 8) {
        if (const ShortDecimal read = ReadShortDecimal(digit); read.Digits > 0) {
            value = negative ? -read.Value : read.Value;
            at = digit + read.Digits;
            return true;
        }
    }
    const char* const first = digit;
    for (; digit != end && *digit >= '0' && *digit <= '9' && digit - first < 10; ++digit)
        number = number * 10 + (*digit - '0');
    if (digit == first || (digit != end && *digit >= '0' && *digit <= '9'))
        return false;
    value = negative ? -number : number;
    at = digit;
    return true;
}

class SphereReader {
public:
    explicit SphereReader(ScriptSink& sink) : sink_(sink) {}

    // False when "[EOF]" ended the text.
    bool Read(std::string_view text) {
        Lines lines(text);
        std::string_view line;
        while (true) {
            line_ = lines.Number() + 1;
            size_t itemLines = 0;
            if (const size_t bytes = ExportedItem(lines.Rest(), itemLines)) {
                lines.Skip(bytes, itemLines);
                continue;
            }
            if (const size_t bytes = ExportedLine(lines.Rest())) {
                lines.Skip(bytes, 1);
                continue;
            }
            if (!lines.Next(line))
                break;
            const std::string_view t = Trim(line);
            if (IsEmptyOrComment(t))
                continue;
            if (t.front() == '[') {
                FinishItem();
                if (!OpenSection(t)) {
                    PassItems();
                    return false;
                }
            } else if (state_ == State::Item) {
                ItemLine(t);
            } else if (state_ == State::None) {
                ReportError(line_, "this line belongs to no section and cannot be read");
            } // Other sections (comments, characters, definitions) are passed over.
        }
        FinishItem();
        PassItems();
        lines_ = lines.Number();
        return true;
    }

    // The lines read, once Read has returned true.
    size_t LineCount() const { return lines_; }

private:
    enum class State { None, Item, Other };

    // False at "[EOF]", where the script ends.
    bool OpenSection(std::string_view t) {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) {
            ReportError(line_, "a section header without \"]\" cannot be read");
            state_ = State::Other;
            return true;
        }
        auto [name, argument] = FirstWord(Trim(t.substr(1, close - 1)));
        if (IsWord(name, "EOF"))
            return false;
        if (!IsWord(name, "WORLDITEM")) {
            state_ = State::Other;
            return true;
        }
        StartItem();
        SetGraphic(argument);
        return true;
    }

    void StartItem() {
        state_ = State::Item;
        item_ = ScriptItem{};
        item_.Line = line_;
        bad_ = false;
        hasPosition_ = false;
        positionGiven_ = false;
    }

    // A whole item as the export writes it, read at once: "[WORLDITEM
    // 0<hex>]", "SERIAL=04000000", "ATTR=08010", maybe "COLOR=0<hex>",
    // "P=x,y[,z[,m]]" and an empty line, each ended as the header is. Returns
    // its bytes and sets `lineCount`, or returns 0 for anything else, which
    // the line by line reading below then takes.
    size_t ExportedItem(std::string_view rest, size_t& lineCount) {
        const char* const begin = rest.data();
        const char* const end = begin + rest.size();
        const char* at = begin;
        uint16_t graphic = 0;
        if (!Skip(at, end, "[WORLDITEM ") || !ExportedHex(at, end, graphic) || !Skip(at, end, "]"))
            return 0;
        const bool crlf = at != end && *at == '\r';
        if (!(crlf ? Skip(at, end, "\r\nSERIAL=04000000\r\nATTR=08010\r\n")
                   : Skip(at, end, "\nSERIAL=04000000\nATTR=08010\n")))
            return 0;
        size_t count = 3;
        uint16_t colour = 0;
        if (Skip(at, end, "COLOR=")) {
            if (!ExportedHex(at, end, colour) || !SkipLineEnd(at, end, crlf))
                return 0;
            ++count;
        }
        int64_t values[4] = {0, 0, 0, 0};
        size_t valueCount = 0;
        if (!ReadExportedPosition(at, end, values, valueCount) || !SkipLineEnd(at, end, crlf))
            return 0;
        ++count;
        if (SkipLineEnd(at, end, crlf))
            ++count;
        FinishItem();
        StartItem();
        graphicFault_.reset();
        item_.Graphic = graphic;
        item_.Color = colour;
        SetPosition(values, valueCount);
        lineCount = count;
        return static_cast<size_t>(at - begin);
    }

    // "P=" and two to four values, as the export writes them.
    static bool ReadExportedPosition(const char*& at, const char* end, int64_t (&values)[4],
                                     size_t& count) {
        if (!Skip(at, end, "P="))
            return false;
        count = 0;
        do {
            if (count == 4 || !ExportedDecimal(at, end, values[count++]))
                return false;
        } while (Skip(at, end, ","));
        return count >= 2;
    }

    void SetPosition(const int64_t (&values)[4], size_t count) {
        positionGiven_ = true;
        hasPosition_ = true;
        item_.X = values[0];
        item_.Y = values[1];
        item_.Z = values[2];
        item_.Map = count == 4 ? std::optional<int64_t>(values[3]) : std::nullopt;
    }

    // The lines the export writes, in the shape it writes them, read here
    // without the general line handling below: "[WORLDITEM 0<hex>]",
    // "SERIAL=…", "ATTR=…", "COLOR=0<hex>", "P=x,y[,z[,m]]" and empty lines.
    // Each has exactly the effect the general handling would give it; any
    // other line, or one of these in another shape, is left to the general
    // handling (0 is returned). Otherwise returns the line's bytes with its
    // line end.
    size_t ExportedLine(std::string_view rest) {
        const char* const begin = rest.data();
        const char* const end = begin + rest.size();
        const char* at = begin;
        const char* next = nullptr;
        if (at == end)
            return 0;
        switch (*at) {
        case '\n':
        case '\r':
            next = AfterLineEnd(at, end);
            break;
        case '[': {
            uint16_t graphic = 0;
            if (!Skip(at, end, "[WORLDITEM ") || !ExportedHex(at, end, graphic) ||
                !Skip(at, end, "]") || !(next = AfterLineEnd(at, end)))
                return 0;
            FinishItem();
            StartItem();
            graphicFault_.reset();
            item_.Graphic = graphic;
            break;
        }
        case 'P': {
            int64_t values[4] = {0, 0, 0, 0};
            size_t count = 0;
            if (state_ != State::Item || !ReadExportedPosition(at, end, values, count) ||
                !(next = AfterLineEnd(at, end)))
                return 0;
            SetPosition(values, count);
            break;
        }
        case 'C': {
            uint16_t colour = 0;
            if (state_ != State::Item || !Skip(at, end, "COLOR=") ||
                !ExportedHex(at, end, colour) || !(next = AfterLineEnd(at, end)))
                return 0;
            item_.Color = colour;
            break;
        }
        case 'S':
        case 'A':
            // Keys an item does not use: the value does not matter.
            if (state_ != State::Item || !(Skip(at, end, "SERIAL=") || Skip(at, end, "ATTR=")))
                return 0;
            next = PastLine(at, end);
            break;
        default:
            return 0;
        }
        return next ? static_cast<size_t>(next - begin) : 0;
    }

    void SetGraphic(std::string_view text) {
        const std::optional<int64_t> value = SphereNumber(text);
        graphicFault_ = text.empty() ? std::optional<std::string>("has no graphic")
                                     : Unsigned16Fault("graphic", text, value);
        if (!graphicFault_)
            item_.Graphic = static_cast<uint16_t>(*value);
    }

    void Fault(std::string message) {
        ReportError(line_, std::move(message));
        bad_ = true;
    }

    void ItemLine(std::string_view t) {
        const size_t equals = t.find('=');
        if (equals == std::string_view::npos) {
            Fault("\"" + std::string(t) + "\" is not a KEY=value line and cannot be read");
            return;
        }
        const std::string_view key = Trim(t.substr(0, equals));
        const std::string_view value = Trim(t.substr(equals + 1));
        if (IsWord(key, "P")) {
            ReadPosition(value);
        } else if (IsWord(key, "ID")) {
            SetGraphic(value);
        } else if (IsWord(key, "COLOR")) {
            const std::optional<int64_t> colour = SphereNumber(value);
            if (std::optional<std::string> fault = Unsigned16Fault("COLOR", value, colour))
                Fault(*fault);
            else
                item_.Color = static_cast<uint16_t>(*colour);
        }
    }

    // P=x,y[,z[,m]], all decimal.
    void ReadPosition(std::string_view text) {
        positionGiven_ = true;
        hasPosition_ = false;
        int64_t values[4] = {0, 0, 0, 0};
        size_t count = 0;
        std::string_view rest = text;
        while (true) {
            const size_t comma = rest.find(',');
            const std::optional<int64_t> value = Decimal(Trim(rest.substr(0, comma)));
            if (!value || count == 4) {
                Fault("position \"P=" + std::string(text) +
                      "\" cannot be read (x,y[,z[,map]] in decimal)");
                return;
            }
            values[count++] = *value;
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (count < 2) {
            Fault("position \"P=" + std::string(text) + "\" has no Y");
            return;
        }
        SetPosition(values, count);
    }

    void FinishItem() {
        if (state_ != State::Item)
            return;
        state_ = State::None;
        // The item's own faults are reported on its header line.
        const size_t current = line_;
        line_ = item_.Line;
        if (graphicFault_)
            Fault("item " + *graphicFault_);
        if (!positionGiven_)
            Fault("item has no position (P=x,y,z)");
        if (bad_) {
            PassItems();
            sink_.Rejected(item_.Line);
        } else {
            batch_[batched_++] = item_;
            if (batched_ == Batch)
                PassItems();
        }
        line_ = current;
    }

    // Reports reach the sink in file order: the items batched so far go
    // before an error or a rejected item.
    void ReportError(size_t line, std::string message) {
        PassItems();
        sink_.Error(line, std::move(message));
    }

    void PassItems() {
        if (batched_ > 0)
            sink_.Items(std::span<const ScriptItem>(batch_.data(), batched_));
        batched_ = 0;
    }

    static constexpr size_t Batch = 64;

    ScriptSink& sink_;
    std::array<ScriptItem, Batch> batch_;
    size_t batched_ = 0;
    State state_ = State::None;
    size_t line_ = 0;
    ScriptItem item_;
    std::optional<std::string> graphicFault_;
    bool hasPosition_ = false;   // a readable P= line
    bool positionGiven_ = false; // any P= line
    bool bad_ = false;
    size_t lines_ = 0;
};

} // namespace

void ReadSphereScript(std::string_view text, ScriptSink& sink) {
    SphereReader(sink).Read(text);
}

std::vector<std::string_view> SphereScriptPieces(std::string_view text, size_t count) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 1; i < count; ++i) {
        // A piece holds at least one line; the cut goes before the first line
        // at or after the i-th share that begins with "[".
        const size_t share = std::max(text.size() / count * i, start + 1);
        const size_t found = text.find("\n[", share - 1);
        if (found == std::string_view::npos)
            break;
        pieces.push_back(text.substr(start, found + 1 - start));
        start = found + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

SpherePieceEnd ReadSphereScriptPiece(std::string_view piece, ScriptSink& sink) {
    SphereReader reader(sink);
    if (!reader.Read(piece))
        return {0, true};
    return {reader.LineCount(), false};
}

} // namespace morvane
