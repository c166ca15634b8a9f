/*
 * Turns an nlohmann::json tree into one compact JSON text. writeValue writes it depth-first into a
 * single output string, recursing through arrays and objects and handing every string and key to
 * writeString. writeString walks the bytes with utf8SequenceLength, copies multi-byte sequences
 * whole, escapes single bytes and refuses malformed UTF-8. Any value without a faithful text form
 * throws JSONSerializationError, and because serializeJSON builds into a local string, a throw
 * leaves no partial text behind.
 */
#include "TamsioCLI/JSONWriter.h"

#include "VideoCore/Support/NumberFormat.h"

#include <cmath>

namespace Tamsio {

// Requires i < text.size(). The lead-byte ranges and narrowed second-byte bounds follow the UTF-8
// well-formedness rules. A bare continuation byte, 0xC0, 0xC1 and anything from 0xF5 up never
// start a sequence. 0xE0 needs a second byte of at least 0xA0 and 0xF0 at least 0x90, which rules
// out overlong forms. 0xF4 allows at most 0x8F, so nothing above U+10FFFF gets through.
std::size_t utf8SequenceLength(const std::string& text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else
        return 0;
    // A sequence cut off by the end of the text is malformed, and this check also keeps the byte
    // reads below within the string.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Only the second byte has narrowed bounds; the third and fourth are plain continuation bytes
    // from 0x80 to 0xBF.
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

namespace {

void writeString(const std::string& text, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = utf8SequenceLength(text, i);
        // Malformed input throws instead of being replaced, so no lossy text is ever written.
        if (length == 0) throw JSONSerializationError("The text is not valid UTF-8.");
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0x0F]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    out.push_back('"');
}

void writeValue(const nlohmann::json& value, std::string& out) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::null: out += "null"; break;
    case Type::boolean: out += value.get<bool>() ? "true" : "false"; break;
    // Integers are written in full, with no exponent or fraction, whatever their size.
    case Type::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case Type::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case Type::number_float: {
        double number = value.get<double>();
        if (!std::isfinite(number)) throw JSONSerializationError("A number is not finite.");
        // number == 0 also holds for -0.0, so negative zero is written as 0.
        out += VideoCore::formatShortest(number == 0 ? 0.0 : number);
        break;
    }
    case Type::string: writeString(value.get_ref<const std::string&>(), out); break;
    case Type::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.push_back(',');
            first = false;
            writeValue(element, out);
        }
        out.push_back(']');
        break;
    }
    case Type::object: {
        // nlohmann's object is a std::map: its keys already come in bytewise order.
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out.push_back(',');
            first = false;
            writeString(key, out);
            out.push_back(':');
            writeValue(member, out);
        }
        out.push_back('}');
        break;
    }
    // Binary and discarded values have no JSON text and throw.
    case Type::binary:
    case Type::discarded: throw JSONSerializationError("The value has no JSON form.");
    }
}

} // namespace

std::string serializeJSON(const nlohmann::json& value) {
    std::string out;
    writeValue(value, out);
    return out;
}

} // namespace Tamsio
