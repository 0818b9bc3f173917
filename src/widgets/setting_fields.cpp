#include "widgets/setting_fields.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>

namespace morvane {

namespace {

constexpr char16_t FirstStandIn = 0xDC80;
constexpr char16_t LastStandIn = 0xDCFF;

// The length of the well-formed UTF-8 sequence at `at` and its code point, or
// 0 when the bytes there are no such sequence (overlong forms and surrogates
// included).
size_t Utf8SequenceAt(const std::string& bytes, size_t at, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as malformed, for example a lone 0xE2 as
    // the last byte.
    if (bytes.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Example: C0 80 decodes to 0, below the two-byte minimum 0x80, so it is rejected as overlong;
    // ED A0 80 decodes to 0xD800 and is rejected as a surrogate.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Expects a code point no larger than 0x10FFFF; it does no checking of its own.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

QString TextOfSetting(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const size_t length = Utf8SequenceAt(bytes, at, codePoint);
        if (length == 0) {
            // Example: a Latin-1 0xE9 that starts no valid UTF-8 sequence becomes U+DCE9, and
            // decoding resumes at the next byte.
            text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        text += QString::fromUcs4(&codePoint, 1);
        at += length;
    }
    return text;
}

std::string SettingOfText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= FirstStandIn && unit <= LastStandIn) {
            // Example: U+DCE9 becomes the byte 0xE9 again.
            bytes += static_cast<char>(unit - 0xDC00);
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, 0xFFFD); // half a pair stands for nothing
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

void ShowSetting(QLineEdit* field, const QString& text, bool stored) {
    if (!stored) {
        field->setText(text);
        return;
    }
    // QSignalBlocker restores the field's earlier blocking state when it goes out of scope.
    const QSignalBlocker quiet(field);
    field->setText(text);
}

void ShowSetting(QAbstractButton* box, bool checked, bool stored) {
    if (!stored) {
        box->setChecked(checked);
        return;
    }
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

} // namespace morvane
