// JSON text to values and back, and what either direction refuses.

#include "Platform/Foundation/JSONSerialization.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The same value receives all three documents, so each successful read has to replace what the one
// before left there, even when the kind changes from object to array to number.
TEST(JSONSerializationTest, ReadsAnyTopLevelKind)
{
    Json::Value value;
    std::string error;
    ASSERT_TRUE(Foundation::JSONObjectWithData(R"({"goods": {"singleUse": [1, 2]}, "name": "gems"})", value, &error)) << error;
    EXPECT_EQ(value["goods"]["singleUse"][1].asInt(), 2);
    ASSERT_TRUE(Foundation::JSONObjectWithData("[\"a\", true]", value, &error));
    EXPECT_TRUE(value.isArray());
    ASSERT_TRUE(Foundation::JSONObjectWithData("12", value, &error));
    EXPECT_EQ(value.asInt(), 12);
}

TEST(JSONSerializationTest, ReadRefusalsCarryADescription)
{
    const std::string deep(5000, '[');
    // In order: no text, an unclosed object, text after the document, a trailing comma, a missing
    // colon, bytes that are not UTF-8, a comment, and 5000 unclosed brackets.
    const std::string bad[] = {"", "{", "{\"a\": 1} trailing", "[1,]", "{\"a\" 1}", "\xff\xfe", "// note\n{}", deep};
    for (const std::string& text : bad)
    {
        // Names the failing input in the report; the cut at 20 characters keeps the bracket run
        // short.
        SCOPED_TRACE(text.substr(0, 20));
        // A known starting value shows that a refused read leaves the caller's value alone.
        Json::Value value("kept");
        std::string error;
        EXPECT_FALSE(Foundation::JSONObjectWithData(text, value, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(value.asString(), "kept");
    }
}

// Outside documents nest a few levels; deeper text is refused (the recursive reader's stack and
// the distinct paths it takes grow with the depth).
TEST(JSONSerializationTest, NestingPastTheLimitIsRefused)
{
    const auto nested = [](int depth)
    {
        // The object is itself one level, so only depth - 1 arrays go inside: a depth of 3 gives
        // {"a":[[]]}.
        return "{\"a\":" + std::string(size_t(depth - 1), '[') + std::string(size_t(depth - 1), ']') + "}";
    };
    Json::Value value;
    std::string error;
    // Checks both sides of the limit: exactly the maximum still reads, one level more does not.
    EXPECT_TRUE(Foundation::JSONObjectWithData(nested(Foundation::kJSONMaxNestingDepth), value, &error)) << error;
    EXPECT_FALSE(Foundation::JSONObjectWithData(nested(Foundation::kJSONMaxNestingDepth + 1), value, &error));
    EXPECT_FALSE(error.empty());
}

TEST(JSONSerializationTest, WritesPrettyOrCompactAndReadsBack)
{
    Json::Value value(Json::objectValue);
    value["currencies"] = Json::Value(Json::arrayValue);
    value["currencies"].append("currency_gems");
    value["name"] = "Ünïcode";
    std::string pretty;
    std::string compact;
    ASSERT_TRUE(Foundation::DataWithJSONObject(value, true, pretty));
    ASSERT_TRUE(Foundation::DataWithJSONObject(value, false, compact));
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    EXPECT_NE(compact.find("Ünïcode"), std::string::npos);
    Json::Value back;
    ASSERT_TRUE(Foundation::JSONObjectWithData(pretty, back));
    EXPECT_EQ(back, value);
}

TEST(JSONSerializationTest, WriteRefusals)
{
    Json::Value nan(Json::arrayValue);
    // JSON has no form for NaN, so it must be refused even when nested in an array.
    nan.append(std::nan(""));
    Json::Value badString(Json::objectValue);
    // 0xC3 opens a two-byte sequence, but '(' is not a continuation byte, so the string is not
    // valid UTF-8.
    badString["name"] = std::string("\xC3(", 2);
    const Json::Value* const bad[] = {&nan, &badString};
    for (const Json::Value* value : bad)
    {
        std::string text = "kept";
        std::string error;
        EXPECT_FALSE(Foundation::DataWithJSONObject(*value, true, text, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(text, "kept");
    }
    std::string text;
    std::string error;
    // Writing is stricter than reading here: a bare number is accepted as a document above, while
    // a bare string is refused as one to write.
    EXPECT_FALSE(Foundation::DataWithJSONObject(Json::Value("top-level text"), true, text, &error));
    EXPECT_NE(error.find("top-level"), std::string::npos);
}
