/*
 * Decides a script's format from its first line that is neither blank nor a comment, then passes
 * the whole text to the Sphere or WSC reader; a text in neither format is reported as one error.
 */
#include "areatools/script_reader.h"

#include "areatools/script_text.h"

namespace morvane {

namespace {

struct Detected {
    std::optional<ScriptFormat> Format;
    // 0 when no line decided, as for an empty text or one of only blanks and comments.
    size_t Line = 0; // the line that told
};

Detected Detect(std::string_view text) {
    using namespace script_text;
    Lines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        const std::string_view t = Trim(line);
        if (IsEmptyOrComment(t))
            continue;
        if (t.front() == '[')
            return {ScriptFormat::Sphere, lines.Number()};
        if (IsWord(FirstWord(t).first, "SECTION"))
            return {ScriptFormat::Wsc, lines.Number()};
        // The first meaningful line alone decides, so a stray line before any section makes the
        // whole text unreadable.
        return {std::nullopt, lines.Number()};
    }
    return {ScriptFormat::Sphere, 0};
}

} // namespace

std::optional<ScriptFormat> DetectScriptFormat(std::string_view text) {
    return Detect(text).Format;
}

void ReadScript(std::string_view text, ScriptSink& sink) {
    const Detected detected = Detect(text);
    const std::optional<ScriptFormat> format = detected.Format;
    // Nothing is read here, so the sink gets this single error and no items.
    if (!format)
        sink.Error(detected.Line,
                   "neither a Sphere script ([WORLDITEM ...] sections) nor a WSC world file "
                   "(SECTION WORLDITEM blocks)");
    else if (*format == ScriptFormat::Wsc)
        ReadWscScript(text, sink);
    else
        ReadSphereScript(text, sink);
}

} // namespace morvane
