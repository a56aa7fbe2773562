/*
 * Builds an indented JSON text in a std::string buffer and hands it to the sink once the buffer
 * passes kChunk bytes after a closing bracket or a string value, with the rest going out in
 * Finish. A stack of Level records, one per open object or array, tracks whether a member was
 * written (for the comma and for the newline before the bracket) and the last key (for the
 * ordering check). m_afterKey marks that the next value goes on the key's line. Every value method
 * first calls beforeValue, which writes the separator and the indentation. Callers must balance
 * Begin/End calls, give a Key before each object member, and end with Finish.
 */
#include "support/jsonwriter.h"

#include <QByteArray>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// The flush threshold: 1 MiB.
constexpr size_t kChunk = size_t(1) << 20;

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendUnicodeEscape(std::string &out, char16_t unit)
{
    out += "\\u";
    out += hexDigit((unit >> 12) & 0xF);
    out += hexDigit((unit >> 8) & 0xF);
    out += hexDigit((unit >> 4) & 0xF);
    out += hexDigit(unit & 0xF);
}

void appendInteger(std::string &out, qint64 value)
{
    // Room for any qint64; the longest, with its sign, takes 20 characters.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace

JsonStreamWriter::JsonStreamWriter(std::function<void(std::string_view)> sink) : m_sink(std::move(sink))
{
    // The buffer is flushed only after passing kChunk, so it is reserved for a chunk plus 4096
    // bytes of overshoot; a longer final piece makes the string grow.
    m_buffer.reserve(kChunk + 4096);
}

void JsonStreamWriter::indent(size_t depth)
{
    // Four spaces per level.
    m_buffer.append(4 * depth, ' ');
}

void JsonStreamWriter::beforeValue()
{
    // A value right after a key stays on the key's line after ": ", with no comma or indentation.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // The outermost value starts the text and needs no separator.
    if (m_levels.empty())
        return;
    Level &level = m_levels.back();
    // Every member after the first is preceded by ",\n", and each member goes on its own line at
    // the depth of its container.
    if (!level.empty)
        m_buffer += ",\n";
    level.empty = false;
    indent(m_levels.size());
}

void JsonStreamWriter::close(char bracket)
{
    // An End call with nothing open throws instead of popping an empty stack.
    if (m_levels.empty())
        throw std::logic_error("JSON: closing more than was opened");
    // A container with members closes on a new line; an empty one gives "{\n}" or "[\n]". Trace
    // for BeginObject, Key("a"), Value(1), EndObject: "{\n    \"a\": 1\n}\n".
    if (!m_levels.back().empty)
        m_buffer += '\n';
    m_levels.pop_back();
    indent(m_levels.size());
    m_buffer += bracket;
    // Closing the outermost value ends the text with a newline.
    if (m_levels.empty())
        m_buffer += '\n';
    flushIfFull();
}

void JsonStreamWriter::BeginObject()
{
    beforeValue();
    m_buffer += "{\n";
    m_levels.push_back({});
}

void JsonStreamWriter::EndObject()
{
    close('}');
}

void JsonStreamWriter::BeginArray()
{
    beforeValue();
    m_buffer += "[\n";
    m_levels.push_back({});
}

void JsonStreamWriter::EndArray()
{
    close(']');
}

void JsonStreamWriter::Key(const char *key)
{
    if (m_levels.empty() || m_afterKey)
        throw std::logic_error("JSON: a key outside an object");
    // Only the pointer is kept, so the key's characters must stay valid until the next Key of this
    // object or its close. strcmp >= 0 rejects equal keys too, so "a" twice throws, while "a" then
    // "b" passes.
    Level &level = m_levels.back();
    // The order a QJsonObject gives its members.
    if (level.lastKey && std::strcmp(level.lastKey, key) >= 0)
        throw std::logic_error(std::string("JSON: key out of order: ") + key);
    level.lastKey = key;
    beforeValue();
    m_buffer += '"';
    m_buffer += key;
    m_buffer += "\": ";
    // The next beforeValue sees this flag and writes nothing before the value.
    m_afterKey = true;
}

void JsonStreamWriter::appendEscaped(const QString &text)
{
    // Converts UTF-16 to UTF-8 by hand, adding the JSON escapes. The "/" character and DEL are
    // written unchanged.
    const char16_t *unit = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = unit + text.size();
    while (unit != end) {
        const char16_t u = *unit++;
        if (u < 0x80) {
            switch (u) {
            case '"': m_buffer += "\\\""; break;
            case '\\': m_buffer += "\\\\"; break;
            case '\b': m_buffer += "\\b"; break;
            case '\f': m_buffer += "\\f"; break;
            case '\n': m_buffer += "\\n"; break;
            case '\r': m_buffer += "\\r"; break;
            case '\t': m_buffer += "\\t"; break;
            default:
                if (u < 0x20)
                    appendUnicodeEscape(m_buffer, u);
                else
                    m_buffer += char(u);
            }
        } else if (u < 0x800) {
            // Two-byte form for U+0080 to U+07FF.
            m_buffer += char(0xC0 | (u >> 6));
            m_buffer += char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            m_buffer += char(0xE0 | (u >> 12));
            m_buffer += char(0x80 | ((u >> 6) & 0x3F));
            m_buffer += char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && unit != end && *unit >= 0xDC00 && *unit <= 0xDFFF) {
            // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
            const char32_t code = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*unit++) - 0xDC00);
            m_buffer += char(0xF0 | (code >> 18));
            m_buffer += char(0x80 | ((code >> 12) & 0x3F));
            m_buffer += char(0x80 | ((code >> 6) & 0x3F));
            m_buffer += char(0x80 | (code & 0x3F));
        } else {
            // A lone surrogate has no UTF-8 form.
            appendUnicodeEscape(m_buffer, u);
        }
    }
}

void JsonStreamWriter::Value(const QString &text)
{
    beforeValue();
    m_buffer += '"';
    appendEscaped(text);
    m_buffer += '"';
    flushIfFull();
}

void JsonStreamWriter::Value(double number)
{
    beforeValue();
    // QJsonValue decides which doubles it keeps as integers.
    const QJsonValue held(number);
    // 3.0 comes back as a LongLong and is written as "3".
    if (held.toVariant().userType() == QMetaType::LongLong) {
        appendInteger(m_buffer, held.toInteger());
    } else if (std::isfinite(number)) {
        // Shortest text that reads back to the same double, so 0.1 is written as "0.1".
        const QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        m_buffer.append(text.constData(), size_t(text.size()));
    } else {
        // NaN and the infinities have no JSON form and are written as null.
        m_buffer += "null";
    }
}

void JsonStreamWriter::Value(int number)
{
    beforeValue();
    appendInteger(m_buffer, number);
}

void JsonStreamWriter::Value(bool flag)
{
    beforeValue();
    m_buffer += flag ? "true" : "false";
}

void JsonStreamWriter::Null()
{
    beforeValue();
    m_buffer += "null";
}

void JsonStreamWriter::StringArray(const QStringList &texts)
{
    BeginArray();
    for (const QString &text : texts)
        Value(text);
    EndArray();
}

void JsonStreamWriter::flushIfFull()
{
    // Only string values and closing brackets call this, so a run of numbers can take the buffer
    // past kChunk until the next such call.
    if (m_buffer.size() >= kChunk) {
        m_sink(m_buffer);
        m_buffer.clear();
    }
}

void JsonStreamWriter::Finish()
{
    // Finish throws while an object or array is still open.
    if (!m_levels.empty())
        throw std::logic_error("JSON: the document is not closed");
    // An empty remainder is not passed to the sink.
    if (!m_buffer.empty())
        m_sink(m_buffer);
    m_buffer.clear();
}
