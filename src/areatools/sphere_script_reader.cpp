// Sphere scripts: "[WORLDITEM <graphic>]" sections of KEY=value lines.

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

class SphereReader {
public:
    explicit SphereReader(ScriptSink& sink) : sink_(sink) {}

    void Read(std::string_view text) {
        Lines lines(text);
        std::string_view line;
        while (lines.Next(line)) {
            line_ = lines.Number();
            const std::string_view t = Trim(line);
            if (IsEmptyOrComment(t))
                continue;
            if (t.front() == '[') {
                FinishItem();
                if (!OpenSection(t))
                    return; // [EOF]
            } else if (state_ == State::Item) {
                ItemLine(t);
            } else if (state_ == State::None) {
                sink_.Error(line_, "this line belongs to no section and cannot be read");
            } // Other sections (comments, characters, definitions) are passed over.
        }
        FinishItem();
    }

private:
    enum class State { None, Item, Other };

    // False at "[EOF]", where the script ends.
    bool OpenSection(std::string_view t) {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) {
            sink_.Error(line_, "a section header without \"]\" cannot be read");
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
        state_ = State::Item;
        item_ = ScriptItem{};
        item_.Line = line_;
        bad_ = false;
        hasPosition_ = false;
        positionGiven_ = false;
        SetGraphic(argument);
        return true;
    }

    void SetGraphic(std::string_view text) {
        const std::optional<int64_t> value = SphereNumber(text);
        graphicFault_ = text.empty() ? std::optional<std::string>("has no graphic")
                                     : Unsigned16Fault("graphic", text, value);
        if (!graphicFault_)
            item_.Graphic = static_cast<uint16_t>(*value);
    }

    void Fault(std::string message) {
        sink_.Error(line_, std::move(message));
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
        item_.X = values[0];
        item_.Y = values[1];
        item_.Z = values[2];
        item_.Map = count == 4 ? std::optional<int64_t>(values[3]) : std::nullopt;
        hasPosition_ = true;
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
        if (bad_)
            sink_.Rejected(item_.Line);
        else
            sink_.Item(item_);
        line_ = current;
    }

    ScriptSink& sink_;
    State state_ = State::None;
    size_t line_ = 0;
    ScriptItem item_;
    std::optional<std::string> graphicFault_;
    bool hasPosition_ = false;   // a readable P= line
    bool positionGiven_ = false; // any P= line
    bool bad_ = false;
};

} // namespace

void ReadSphereScript(std::string_view text, ScriptSink& sink) {
    SphereReader(sink).Read(text);
}

} // namespace morvane
