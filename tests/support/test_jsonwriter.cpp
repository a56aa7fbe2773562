/*
 * Checks JsonStreamWriter against the indented text QJsonDocument writes: each test builds the
 * same values both ways and compares the two strings exactly. The writer hands its output to a
 * callback in pieces, and streamed glues them into one string and calls Finish before returning
 * it. Covered are numbers including infinities and NaN, strings that need escaping or are not
 * ASCII, lone surrogates, nesting and empty containers. Also checked are output split over several
 * pieces and keys that must come in strictly increasing order, matching QJsonObject, which keeps
 * its keys sorted.
 */
#include "support/jsonwriter.h"

#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

/// The streamed text of one object with a member per value, pieces glued together.
std::string streamed(const std::function<void(JsonStreamWriter &)> &write)
{
    std::string text;
    JsonStreamWriter json([&text](std::string_view piece) { text.append(piece); });
    write(json);
    json.Finish();
    return text;
}

std::string qtText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

} // namespace

TEST(JsonStreamWriter, NumbersAsAJsonObjectOfQtWritesThem)
{
    // Around 2^53 = 9007199254740992 a double no longer holds every integer, and 9007199254740994
    // is 2^53 + 2. Also listed are negative zero, the smallest denormal, the largest double, both
    // infinities and NaN, each expected in whatever text Qt gives it.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -3.0,
                             0.1,
                             1e-5,
                             1.5e-7,
                             123456.789,
                             1e15,
                             1e16,
                             9007199254740992.0,
                             9007199254740994.0,
                             -9007199254740994.0,
                             1e300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (const double value : values) {
        SCOPED_TRACE(value);
        const std::string ours = streamed([&](JsonStreamWriter &json) {
            json.BeginObject();
            json.Key("v");
            json.Value(value);
            json.EndObject();
        });
        EXPECT_EQ(ours, qtText(QJsonObject{{QStringLiteral("v"), value}}));
    }
}

TEST(JsonStreamWriter, TextsAsAJsonObjectOfQtWritesThem)
{
    // Covers the characters JSON must escape, other control characters, text outside ASCII, a
    // character beyond the 16-bit range, and a lone high and a lone low surrogate.
    const QString texts[] = {
        QString(),
        S("plain"),
        S("quote \" backslash \\ slash /"),
        S("tab\tline\nreturn\r feed\f back\b"),
        QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F),
        S("Überdruck im Behälter, €, 漢字"),
        QString::fromUcs4(U"\U0001F525 fire"),
        QString(QChar(0xD800)) + S("lone high"),
        S("lone low") + QChar(0xDC00),
        S("<script>&amp;</script>"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::string ours = streamed([&](JsonStreamWriter &json) {
            json.BeginObject();
            json.Key("t");
            json.Value(text);
            json.EndObject();
        });
        EXPECT_EQ(ours, qtText(QJsonObject{{QStringLiteral("t"), text}}));
    }
}

TEST(JsonStreamWriter, NestingAndEmptyContainersAsQtLaysThemOut)
{
    // Keys a to e are already in sorted order, the order the writer demands.
    const QJsonObject expected{
        {QStringLiteral("a"), QJsonArray{}},
        {QStringLiteral("b"), QJsonObject{}},
        {QStringLiteral("c"), QJsonArray{1, QJsonArray{true, QJsonValue::Null}, QJsonObject{{QStringLiteral("x"), 2}}}},
        {QStringLiteral("d"), QJsonArray::fromStringList({S("p"), S("q")})},
        {QStringLiteral("e"), false},
    };
    const std::string ours = streamed([](JsonStreamWriter &json) {
        json.BeginObject();
        json.Key("a");
        json.BeginArray();
        json.EndArray();
        json.Key("b");
        json.BeginObject();
        json.EndObject();
        json.Key("c");
        json.BeginArray();
        json.Value(1);
        json.BeginArray();
        json.Value(true);
        json.Null();
        json.EndArray();
        json.BeginObject();
        json.Key("x");
        json.Value(2);
        json.EndObject();
        json.EndArray();
        json.Key("d");
        // Set against QJsonArray::fromStringList with the same two strings.
        json.StringArray({S("p"), S("q")});
        json.Key("e");
        json.Value(false);
        json.EndObject();
    });
    EXPECT_EQ(ours, qtText(expected));
}

TEST(JsonStreamWriter, LargeDocumentsArriveInPieces)
{
    std::string text;
    int pieces = 0;
    JsonStreamWriter json([&](std::string_view piece) {
        text.append(piece);
        ++pieces;
    });
    QJsonArray expected;
    const QString name = S("a fairly long name of an element, repeated many times over");
    json.BeginArray();
    // 40000 copies of a 58-character name give well over 2 MB of text, enough that the callback is
    // expected to be called more than once.
    for (int i = 0; i < 40000; ++i) {
        json.Value(name);
        expected.append(name);
    }
    json.EndArray();
    json.Finish();
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(text, QJsonDocument(expected).toJson(QJsonDocument::Indented).toStdString());
}

TEST(JsonStreamWriter, KeysOutOfOrderOrRepeatedAreRefused)
{
    JsonStreamWriter json([](std::string_view) {});
    json.BeginObject();
    json.Key("b");
    json.Value(1);
    // After "b", "a" is out of order and a second "b" repeats a key; both are refused with
    // std::logic_error.
    EXPECT_THROW(json.Key("a"), std::logic_error);
    EXPECT_THROW(json.Key("b"), std::logic_error);
}
