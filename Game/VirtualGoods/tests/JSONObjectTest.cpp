// The kit's JSON value: parsing (an empty text is an object with no keys, a bad one is refused and
// leaves the target), compact printing, and the two number reads with their clamps.

#include "Game/VirtualGoods/JSONObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{
TEST(JSONObjectTest, EmptyOrBlankTextIsAnObjectWithoutKeys)
{
    for (const char* text : {"", "  \n\t"})
    {
        JSONObject parsed;
        ASSERT_TRUE(JSONObject::Parse(text, parsed));
        EXPECT_TRUE(parsed.IsObject());
        EXPECT_EQ(parsed.Count(), 0u);
    }
}

TEST(JSONObjectTest, ABadTextIsRefusedAndTheTargetKept)
{
    // One target serves all four texts. It begins as a string, a kind none of them could produce,
    // so even a partly written result would show.
    JSONObject parsed("kept");
    std::string error;
    for (const char* text : {"{\"a\": ", "{} {}", "[1, 2,", "nope"})
    {
        EXPECT_FALSE(JSONObject::Parse(text, parsed, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(parsed.AsString(), "kept");
    }
}

TEST(JSONObjectTest, PrintsCompactlyAndReadsAnyLayout)
{
    JSONObject parsed;
    ASSERT_TRUE(JSONObject::Parse("{\n  \"b\" : [ 1, true, null, \"x\" ],\n  \"a\" : { }\n}", parsed));
    // The input names b before a, yet a is printed first: keys come out sorted, while array
    // elements keep their order.
    EXPECT_EQ(parsed.Print(), R"({"a":{},"b":[1,true,null,"x"]})");
    EXPECT_TRUE(parsed.GetField("missing").IsNull());
    // The array has four elements, so index 9 is past its end. Like a missing key, it reads as a
    // null value and does not fail.
    EXPECT_TRUE(parsed.GetField("b").At(9).IsNull());
    EXPECT_TRUE(parsed.GetField("b").At(1).AsBool());
    JSONObject built = JSONObject::NewObject();
    built.SetField("text", "caf\xc3\xa9 \"quoted\"");
    // The two UTF-8 bytes of the accented letter pass through unchanged; only the quotes are
    // escaped.
    EXPECT_EQ(built.Print(), "{\"text\":\"caf\xc3\xa9 \\\"quoted\\\"\"}");
}

// One number text with the result expected from each of the two reads.
struct NumberCase
{
    const char* text;
    int32_t rounded;
    int32_t exact;
};

class JSONObjectNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(JSONObjectNumberTest, ReadsAsTheCallerAsks)
{
    const NumberCase& c = GetParam();
    JSONObject parsed;
    ASSERT_TRUE(JSONObject::Parse(std::string("[") + c.text + "]", parsed));
    EXPECT_EQ(parsed.At(0).AsFloatRounded(), c.rounded) << c.text;
    EXPECT_EQ(parsed.At(0).AsInt32Exact(), c.exact) << c.text;
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(Cases, JSONObjectNumberTest,
                         ::testing::Values(NumberCase{"2.5", 2, 2}, NumberCase{"3.5", 4, 3},
                                           NumberCase{"16777217", 16777216, 16777217},
                                           NumberCase{"-2.5", -2, -2}, NumberCase{"3000000000", kMax, kMax},
                                           NumberCase{"-3000000000", kMin, kMin}, NumberCase{"1e30", kMax, kMax},
                                           NumberCase{"18446744073709551615", kMax, kMax},
                                           NumberCase{"\"5\"", 0, 0}, NumberCase{"true", 0, 0}));
} // namespace
