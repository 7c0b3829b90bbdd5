// The sources' JSON values: what is accepted keeps its kind and place, integers are told from
// fractions, and what is refused names the place.

#include "PlayerData/Builder/Internal/JsonValue.h"

#include <gtest/gtest.h>

namespace
{
// Feeds literal texts to JsonValue::Parse and checks either the tree it fills or the error it
// writes. Accepted texts are read back through the kind queries, the As accessors and Where, while
// refused ones are matched against part of the error. Each parse gets a fresh value and error
// string, so no case can see what an earlier one left behind.
TEST(JsonValueTest, ReadsValuesWithTheirKindsAndPlaces)
{
    JsonValue v;
    std::string error;
    ASSERT_TRUE(JsonValue::Parse(
        " {\"z\": 1, \"a\": [true, null, -2.5e1, \"x\\n\\u00e9\\ud83d\\ude00\"],\n  \"big\": 18446744073709551615,"
        " \"neg\": -9223372036854775808, \"nul\": \"a\\u0000b\"} ",
        v, error))
        << error;
    ASSERT_TRUE(v.IsObject());
    ASSERT_EQ(v.Size(), 5u);
    // Members come sorted by name, whatever order they were written in.
    const char* names[] = {"a", "big", "neg", "nul", "z"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(v.Members()[i].first, names[i]);
    const JsonValue& a = *v.Find("a");
    ASSERT_TRUE(a.IsArray());
    ASSERT_EQ(a.Size(), 4u);
    EXPECT_TRUE(a[0].IsBool());
    EXPECT_TRUE(a[0].AsBool());
    EXPECT_TRUE(a[1].IsNull());
    EXPECT_TRUE(a[2].IsNumber());
    EXPECT_FALSE(a[2].IsInteger());
    EXPECT_EQ(a[2].AsDouble(), -25.0);
    EXPECT_EQ(a[3].AsString(), "x\n\xc3\xa9\xf0\x9f\x98\x80");
    // The length 3 is given because a string built from the bare literal would end at the zero
    // byte.
    EXPECT_EQ(v.Find("nul")->AsString(), std::string("a\0b", 3));
    EXPECT_TRUE(v.Find("z")->IsInteger());
    EXPECT_EQ(v.Find("z")->AsInt64(), 1);
    EXPECT_TRUE(v.Find("big")->IsInteger());
    // 2^64 - 1 is past INT64_MAX, so it is an integer that only AsUInt64 can give back.
    EXPECT_TRUE(v.Find("big")->IsUnsignedHuge());
    EXPECT_EQ(v.Find("big")->AsUInt64(), 18446744073709551615ull);
    EXPECT_FALSE(v.Find("neg")->IsUnsignedHuge());
    EXPECT_EQ(v.Find("neg")->AsInt64(), INT64_MIN);
    EXPECT_EQ(v.Find("missing"), nullptr);
    EXPECT_EQ(v.Where(), "1:2");
    // The place is that of the value, not of its name: the name "a" starts at column 11 and its
    // bracket is at column 16.
    EXPECT_EQ(a.Where(), "1:16");
    EXPECT_EQ(a[0].Where(), "1:17");
    EXPECT_EQ(v.Find("big")->Where(), "2:10");
}

// Integers are the numbers written without fraction or exponent that fit 64 bits; everything else
// is a number only (Json::Value::isInt64 would call 2.0 an integer; the builder does not).
TEST(JsonValueTest, TellsIntegersFromFractions)
{
    struct Case
    {
        const char* text;
        bool integer;
        bool huge;
        double value;
    };
    // The values sit on both sides of the 64-bit limits. 2^63 - 1 and 2^63 round to the same
    // double, so only the huge flag tells them apart, and 2^64 and -2^63 - 1 stay numbers without
    // being integers. 1e-400 underflows to 0 and is accepted, whereas 1e999 is refused in the next
    // test.
    const Case cases[] = {
        {"0", true, false, 0},
        {"-0", true, false, 0},
        {"9223372036854775807", true, false, 9223372036854775807.0},
        {"9223372036854775808", true, true, 9223372036854775808.0},
        {"18446744073709551616", false, false, 18446744073709551616.0},
        {"-9223372036854775809", false, false, -9223372036854775809.0},
        {"2.0", false, false, 2},
        {"1e3", false, false, 1000},
        {"1E+2", false, false, 100},
        {"-0.5", false, false, -0.5},
        {"1e-400", false, false, 0},
    };
    for (const Case& c : cases)
    {
        JsonValue v;
        std::string error;
        // The number is wrapped in an array because a bare value is refused as the root.
        ASSERT_TRUE(JsonValue::Parse(std::string("[") + c.text + "]", v, error)) << c.text << ": " << error;
        ASSERT_TRUE(v[0].IsNumber()) << c.text;
        EXPECT_EQ(v[0].IsInteger(), c.integer) << c.text;
        EXPECT_EQ(v[0].IsUnsignedHuge(), c.huge) << c.text;
        EXPECT_EQ(v[0].AsDouble(), c.value) << c.text;
    }
}

TEST(JsonValueTest, RefusesBadTextWithItsPlace)
{
    struct Case
    {
        std::string text;
        const char* error;
    };
    // Columns count from 1 and name the spot where reading went wrong: in {"a": 1,} the brace at
    // column 9 stands where a name is due. An unclosed text is reported at its opening quote. Of
    // 300 brackets, the one at column 201 is the first past the limit, and 150 arrays plus 60
    // objects count together as 210.
    const Case cases[] = {
        {"", "line 1, column 1: "},
        {"\"just a text\"", "must be either an array or an object"},
        {"{\"a\": 1,}", "line 1, column 9: "},
        {"[1,]", "line 1, column 4: "},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: Duplicate key: 'a'"},
        {"{\"a\": {\"b\": 1, \"b\": 1}}", "Duplicate key: 'b'"},
        {"\n\n  [01]", "line 3, column 4: '01' is not a JSON number"},
        {"[-]", "'-' is not a JSON number"},
        {"[+1]", "'+1' is not a JSON number"},
        {"[1.]", "'1.' is not a JSON number"},
        {"[-01]", "'-01' is not a JSON number"},
        {"[.5]", "line 1, column 2: "},
        {"[1] 2", "line 1, column 5: Extra non-whitespace"},
        {"{\"a\": 1}\n}", "line 2, column 1: Extra non-whitespace"},
        {"[1] // note", "Extra non-whitespace"},
        {"// note\n[1]", "line 1, column 1: "},
        {"\xef\xbb\xbf[1]", "line 1, column 1: "},
        {"[\"\\ud800\"]", "surrogate pair"},
        {"[\"\\udc00\"]", "line 1, column 3: a lone low surrogate"},
        {"[\"a\nb\"]", "line 1, column 4: control character in a string"},
        {"{\"a\tb\": 1}", "control character in a string"},
        {"[\"abc", "line 1, column 2: "},
        {"[\"\\x\"]", "Bad escape sequence"},
        {"[1e999]", "'1e999' is not a number"},
        {"[NaN]", "line 1, column 2: "},
        {"[tru]", "line 1, column 2: "},
        {"{\"a\" 1}", "Missing ':'"},
        {"{'a': 1}", "line 1, column 2: "},
        {std::string(300, '['), "line 1, column 201: nesting deeper than 200"},
        {std::string(150, '[') + std::string(60, '{'), "nesting deeper than 200"},
    };
    for (const Case& c : cases)
    {
        JsonValue v;
        std::string error;
        EXPECT_FALSE(JsonValue::Parse(c.text, v, error)) << c.text;
        // Matching a part lets a case pin the place, the reason or both.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text.substr(0, 40) << " gave: " << error;
    }
}

TEST(JsonValueTest, NestingUpToTheLimitIsRead)
{
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    const int limit = JsonValue::kMaxDepth;
    // Closed brackets and brackets inside texts (after an escaped quote too) do not count.
    const std::string accepted[] = {
        nested(limit),
        "[" + nested(limit - 1) + ", " + nested(limit - 1) + "]",
        "[\"" + std::string(300, '[') + "\\\"" + std::string(300, '{') + "\", \"\\\\\", " + nested(limit - 1) + "]",
    };
    for (const std::string& text : accepted)
    {
        JsonValue v;
        std::string error;
        EXPECT_TRUE(JsonValue::Parse(text, v, error)) << text.substr(0, 40) << ": " << error;
    }
    JsonValue v;
    std::string error;
    // The outer bracket makes this one level deeper than the first accepted text.
    EXPECT_FALSE(JsonValue::Parse("[" + nested(limit) + "]", v, error));
    EXPECT_NE(error.find("nesting deeper than"), std::string::npos) << error;
}
} // namespace
