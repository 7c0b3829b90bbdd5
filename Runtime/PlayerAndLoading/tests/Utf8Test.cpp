/*
 * Checks the UTF-8 and UTF-16 converters in both directions against expected units, bytes and
 * status codes. The table of byte strings drives one parameterised test, where each row becomes
 * its own named case. The later tests cover the reverse direction and the two raw functions, which
 * report a status and advance the caller's source and target pointers.
 */
#include "Runtime/PlayerAndLoading/Utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{
struct Utf8Case
{
    // Becomes the test's name once other characters are turned into underscores, so two rows must
    // not end up with the same name.
    const char* what;
    std::string bytes;
    bool valid;
    // Expected UTF-16 output; rejected input leaves it empty, which also demands a reported length
    // of 0.
    std::vector<uint16_t> units;
};

// The valid rows sit on the edges of the encoding: U+D7FF is the last code point before the
// surrogates, U+10000 becomes the pair D800 DC00, and U+10FFFF becomes DBFF DFFF. "a\x80" "b" is
// split in two because a hex escape would otherwise take the b as another digit.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "abc", true, {'a', 'b', 'c'}},
    {"empty", "", true, {}},
    {"two bytes", "\xC3\xA9", true, {0x00E9}},
    {"three bytes", "\xE2\x82\xAC", true, {0x20AC}},
    {"last before surrogates", "\xED\x9F\xBF", true, {0xD7FF}},
    {"four bytes", "\xF0\x90\x80\x80", true, {0xD800, 0xDC00}},
    {"last code point", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
    {"overlong two", "\xC0\x80", false, {}},
    {"overlong two high", "\xC1\xBF", false, {}},
    {"overlong three", "\xE0\x80\xAF", false, {}},
    {"overlong four", "\xF0\x80\x80\xAF", false, {}},
    {"high surrogate", "\xED\xA0\x80", false, {}},
    {"low surrogate", "\xED\xBF\xBF", false, {}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, {}},
    {"lead F5", "\xF5\x80\x80\x80", false, {}},
    {"lead FF", "a\xFF", false, {}},
    {"stray continuation", "a\x80" "b", false, {}},
    {"bad continuation", "\xC3\x28", false, {}},
    {"cut off", "ab\xE2\x82", false, {}},
};

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case>
{
};
} // namespace

TEST_P(Utf8ToUtf16Test, ValidatesAndConverts)
{
    const Utf8Case& c = GetParam();
    // No UTF-8 sequence gives more units than it has bytes, and the extra element keeps the buffer
    // non-empty for the empty string.
    std::vector<uint16_t> output(c.bytes.size() + 1, 0x5555);
    // A nonsense start value shows whether the converter sets the length, also when it rejects the
    // input.
    size_t length = 12345;
    EXPECT_EQ(c.valid, ConvertUTF8ToUTF16(c.bytes.data(), c.bytes.size(), output.data(), length));
    // Stops the test here on a mismatch, so resize never runs with a wrong length.
    ASSERT_EQ(c.units.size(), length);
    output.resize(length);
    EXPECT_EQ(c.units, output);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Utf8ToUtf16Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info)
                         {
                             std::string name = info.param.what;
                             // The test library accepts just letters, digits and underscores in
                             // these names: "past U+10FFFF" turns into "past_U_10FFFF". The cast
                             // keeps negative char values out of isalnum.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(Utf16ToUtf8Test, ConvertsPairsAndReplacesLoneSurrogates)
{
    struct Case
    {
        std::vector<uint16_t> units;
        bool valid;
        std::string bytes;
    };
    // A lone surrogate in the middle becomes U+FFFD (EF BF BD) and still counts as success, while
    // a high surrogate at the very end fails with length 0.
    const Case cases[] = {
        {{'h', 0x00E9, 0x20AC}, true, "h\xC3\xA9\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
        // Never written as a three-byte surrogate, which no UTF-8 reader accepts.
        {{0xDC00, 'x'}, true, "\xEF\xBF\xBDx"},
        {{0xD800, 'x'}, true, "\xEF\xBF\xBDx"},
        {{'x', 0xD800}, false, ""}, // a pair cut off by the end
    };
    for (const Case& c : cases)
    {
        std::vector<char> output(4 * c.units.size() + 1);
        size_t length = 999;
        EXPECT_EQ(c.valid, ConvertUTF16ToUTF8(c.units.data(), c.units.size(), output.data(), length));
        EXPECT_EQ(c.bytes, std::string(output.data(), length));
    }
}

TEST(Utf16ToUtf8Test, StrictModeRejectsLoneSurrogates)
{
    const uint16_t units[] = {'a', 0xDC00};
    const uint16_t* source = units;
    uint8_t output[8];
    uint8_t* target = output;
    // The 'a' is converted first, then conversion stops with source on the illegal unit and target
    // just after the one byte written.
    EXPECT_EQ(kSourceIllegal, ConvertUTF16toUTF8Raw(&source, units + 2, &target, output + 8, kStrictConversion));
    EXPECT_EQ(units + 1, source);
    EXPECT_EQ(output + 1, target);
}

TEST(Utf8ToUtf16RawTest, ReportsAFullTarget)
{
    const uint8_t bytes[] = {0xF0, 0x90, 0x80, 0x80};
    const uint8_t* source = bytes;
    uint16_t output[1];
    uint16_t* target = output;
    // U+10000 needs two units and the target has one, so source must stay on the lead byte for a
    // caller to resume from.
    EXPECT_EQ(kTargetExhausted, ConvertUTF8toUTF16Raw(&source, bytes + 4, &target, output + 1, kLenientConversion));
    EXPECT_EQ(bytes, source);
}
