// WSC world files: "SECTION WORLDITEM n" blocks of "KEY value" lines between
// braces.

#include <string>

#include "areatools/script_reader.h"
#include "areatools/script_text.h"

namespace morvane {

namespace {

using namespace script_text;

// Decimal, or hexadecimal after "0x".
std::optional<int64_t> WscNumber(std::string_view text) {
    // Only a "0x" or "0X" prefix switches to base 16: "0x1F" reads its two digits as 31, while
    // "1F" goes to Decimal.
    if (text.starts_with("0x") || text.starts_with("0X"))
        return Digits(text.substr(2), 16);
    return Decimal(text);
}

// Reads lines one at a time with a small state machine: state_ decides whether a key line fills
// the current item, and FinishItem hands each finished item to the sink, as an item or as
// rejected, when the next SECTION, a closing brace or the end of the text arrives.
class WscReader {
public:
    explicit WscReader(ScriptSink& sink) : sink_(sink) {}

    // Lines inside sections other than WORLDITEM are passed over. Lines outside every section are
    // reported as errors. The FinishItem after the loop delivers an item whose closing brace never
    // came.
    void Read(std::string_view text) {
        Lines lines(text);
        std::string_view line;
        while (lines.Next(line)) {
            line_ = lines.Number();
            const std::string_view t = Trim(line);
            if (IsEmptyOrComment(t))
                continue;
            auto [word, rest] = FirstWord(t);
            if (IsWord(word, "SECTION")) {
                FinishItem();
                OpenSection(rest);
            } else if (t == "{") {
                continue;
            } else if (t == "}") {
                FinishItem();
                // FinishItem has just set Other; None makes any key line that follows, before the
                // next SECTION, an error.
                state_ = State::None;
            } else if (state_ == State::Item) {
                ItemLine(t);
            } else if (state_ == State::None) {
                sink_.Error(line_, "this line belongs to no section and cannot be read");
            } // Other sections (characters, multis, …) are passed over.
        }
        FinishItem();
    }

private:
    // None holds before the first section and after a closing brace, Item inside a WORLDITEM
    // block, and Other inside any other section.
    enum class State { None, Item, Other };
    // Indexes seen_; KeyCount is only its size.
    enum Key { Id, X, Y, Z, Color, KeyCount };

    // For "WORLDITEM 3" only the first word is checked; the number after it is not read. The
    // header line is kept so that FinishItem can report the item's faults there.
    void OpenSection(std::string_view rest) {
        if (!IsWord(FirstWord(rest).first, "WORLDITEM")) {
            state_ = State::Other;
            return;
        }
        state_ = State::Item;
        item_ = ScriptItem{};
        item_.Line = line_;
        for (bool& seen : seen_)
            seen = false;
        bad_ = false;
    }

    // Marks the item bad, so FinishItem rejects it instead of delivering it; later faults of the
    // same item are still reported.
    void Fault(std::string message) {
        sink_.Error(line_, std::move(message));
        bad_ = true;
    }

    // "X=1440" gives the key "X" and the value "=1440", then "1440" once the '=' is dropped; "Z
    // 0x10" gives Z = 16. Unknown keys are ignored. A repeated key overwrites the earlier value,
    // but an earlier fault keeps the item bad.
    void ItemLine(std::string_view t) {
        // The value follows a blank or "=".
        size_t end = 0;
        while (end < t.size() && !IsBlank(t[end]) && t[end] != '=')
            ++end;
        const std::string_view key = t.substr(0, end);
        std::string_view value = Trim(t.substr(end));
        if (value.starts_with('='))
            value = Trim(value.substr(1));
        Key which;
        if (IsWord(key, "ID"))
            which = Id;
        else if (IsWord(key, "X"))
            which = X;
        else if (IsWord(key, "Y"))
            which = Y;
        else if (IsWord(key, "Z"))
            which = Z;
        else if (IsWord(key, "COLOR") || IsWord(key, "COLOUR"))
            which = Color;
        else
            return;
        // Marked before parsing, so a key with an unreadable value is reported once, for its
        // value, and not again as missing.
        seen_[which] = true;
        const std::optional<int64_t> number = WscNumber(value);
        const std::string shown = std::string(key) + " \"" + std::string(value) + "\"";
        if (!number) {
            Fault(shown + (IsName(value) ? " is a name, not a number; names cannot be resolved"
                                         : " cannot be read (decimal or 0x hexadecimal)"));
            return;
        }
        // Graphic and Color are 16-bit, so 0x10000 (65536) is refused here rather than wrapped by
        // the casts below. X, Y and Z are stored as read.
        if ((which == Id || which == Color) && (*number < 0 || *number > 0xFFFF)) {
            Fault(shown + " is not in 0 to 0xFFFF");
            return;
        }
        switch (which) {
        case Id:
            item_.Graphic = static_cast<uint16_t>(*number);
            break;
        case X:
            item_.X = *number;
            break;
        case Y:
            item_.Y = *number;
            break;
        case Z:
            item_.Z = *number;
            break;
        case Color:
            item_.Color = static_cast<uint16_t>(*number);
            break;
        case KeyCount:
            break;
        }
    }

    // Does nothing unless an item is open, and it leaves Other behind, so a second call for the
    // same item does nothing. ID, X and Y are required; Z and COLOR are not.
    void FinishItem() {
        if (state_ != State::Item)
            return;
        state_ = State::Other; // keys after the item's end belong to no item
        // The item's own faults are reported on its header line.
        const size_t current = line_;
        line_ = item_.Line;
        if (!seen_[Id])
            Fault("item has no graphic (ID)");
        if (!seen_[X] || !seen_[Y])
            Fault("item has no position (X and Y)");
        if (bad_)
            sink_.Rejected(item_.Line);
        else
            sink_.Item(item_);
        // The reader's own line is restored, so later errors name their own lines.
        line_ = current;
    }

    ScriptSink& sink_;
    State state_ = State::None;
    size_t line_ = 0;
    ScriptItem item_;
    bool seen_[KeyCount] = {}; // keys given, readable or not
    bool bad_ = false;
};

} // namespace

// A fresh reader for each text, so no state carries over from one text to the next.
void ReadWscScript(std::string_view text, ScriptSink& sink) {
    WscReader(sink).Read(text);
}

} // namespace morvane
