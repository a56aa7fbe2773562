#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Writes one JSON document as UTF-8 in the indented layout of QJsonDocument::toJson, piece by
/// piece to a sink, so a large document never exists whole in memory. Values are written as
/// QJsonValue would hold them (an integral double within 2^53 as an integer, a non-finite one as
/// null). A QJsonObject orders its keys; here the caller gives every object's keys in ascending
/// order, and a key out of order throws std::logic_error.
class JsonStreamWriter
{
public:
    /// sink receives the text in pieces of about a megabyte, and the rest on Finish().
    explicit JsonStreamWriter(std::function<void(std::string_view)> sink);
    JsonStreamWriter(const JsonStreamWriter &) = delete;
    JsonStreamWriter &operator=(const JsonStreamWriter &) = delete;

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    /// The next member's key: ASCII, greater than the previous key of the same object.
    void Key(const char *key);

    void Value(const QString &text);
    void Value(double number);
    void Value(int number);
    void Value(bool flag);
    void Null();
    /// The text of an array of strings, as QJsonArray::fromStringList gives.
    void StringArray(const QStringList &texts);

    /// Hands what is left to the sink; call once, after the outermost value.
    void Finish();

private:
    struct Level
    {
        bool empty = true;
        const char *lastKey = nullptr;
    };

    void beforeValue();
    void close(char bracket);
    void indent(size_t depth);
    void appendEscaped(const QString &text);
    void flushIfFull();

    std::function<void(std::string_view)> m_sink;
    std::string m_buffer;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};
