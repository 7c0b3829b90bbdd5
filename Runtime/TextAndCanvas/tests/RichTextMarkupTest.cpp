// Rich-text markup: records, colours, sizes and the nesting check that drops all markup.

#include "Runtime/TextAndCanvas/RichTextMarkup.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Feeds short marked-up strings to ParseRichText and compares the FormatChange records that come
// back; colours and the nesting check are also tested by calling their functions directly. Parse
// widens each char to one UTF-16 code unit, so it suits plain ASCII text, where positions equal
// string indices. A tag pair yields an opening and a closing record, and the opening one carries
// the value. Markup that fails the check yields no records at all, which is why the tests look at
// the record count before they index.
std::vector<FormatChange> Parse(const std::string& text, float scale = 1.0f)
{
    const std::vector<uint16_t> units(text.begin(), text.end());
    std::vector<FormatChange> out;
    ParseRichText(units.data(), int(units.size()), out, scale);
    return out;
}

// Position and length cover the tag itself, in code units of the source text. In flags, 0x01 is
// bold, 0x02 italic, 0x04 colour, 0x08 size, 0x10 material and 0x20 quad; 0x8000 is added on the
// closing record.
struct Expected
{
    int position, length;
    unsigned flags;
};

struct RecordCase
{
    const char* name;
    const char* text;
    float scale;
    std::vector<Expected> records;
};

TEST(RichTextMarkup, RecordsOfTags)
{
    // In "<b>Hi</b>" the opening tag covers 0 to 2 and the closing one starts at 5, after the two
    // letters. For "<b=1>" the record keeps the length 3 although the tag is five units long. The
    // names x and width are attributes of a quad; used as tags they cost the whole text its
    // markup, even a well-formed bold pair before them.
    const RecordCase cases[] = {
        {"bold span", "<b>Hi</b>", 1.0f, {{0, 3, 0x01}, {5, 4, 0x8001}}},
        {"upper-case tag", "<B>x</B>", 1.0f, {{0, 3, 0x01}, {4, 4, 0x8001}}},
        {"unknown tag is text", "<br>", 1.0f, {}},
        {"closing tag takes no value", "<color=red>x</color=1>", 1.0f, {}},
        {"crossed nesting drops all", "<b><i>x</b></i>", 1.0f, {}},
        {"a tag named width drops all", "<b>a</b><width=3>", 1.0f, {}},
        {"a tag named x drops all", "<x>", 1.0f, {}},
        {"a value on b hides three code units", "<b=1>x</b>", 1.0f, {{0, 3, 0x01}, {6, 4, 0x8001}}},
        {"lone '<' at the end", "a<", 1.0f, {}},
        {"italic inside colour",
         "<color=red><i>x</i></color>",
         1.0f,
         {{0, 11, 0x04}, {11, 3, 0x02}, {15, 4, 0x8002}, {19, 8, 0x8004}}},
    };
    for (const RecordCase& c : cases)
    {
        const std::vector<FormatChange> out = Parse(c.text, c.scale);
        // Must be fatal: the loop below indexes both vectors by the same i.
        ASSERT_EQ(out.size(), c.records.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].position, c.records[i].position) << c.name << " " << i;
            EXPECT_EQ(out[i].length, c.records[i].length) << c.name << " " << i;
            EXPECT_EQ(out[i].flags, c.records[i].flags) << c.name << " " << i;
        }
    }
}

struct ColorCase
{
    const char* value;
    ColorRGBA32 color;
};

TEST(RichTextMarkup, Colours)
{
    // Three or four digits are doubled one by one: e becomes ee = 238 and 8 becomes 88 = 136. So
    // "#ee00" is red 238, green 238, blue 0, alpha 0, not a short form of "#ee0000". Without alpha
    // digits alpha is 255, while a wrong digit count or an unknown name gives opaque white.
    const ColorCase cases[] = {
        {"#e00", {238, 0, 0, 255}},          {"#e008", {238, 0, 0, 136}},
        {"#ee0000", {238, 0, 0, 255}},       {"#ee00", {238, 238, 0, 0}},
        {"#abcdef0", {255, 255, 255, 255}},  {"RED", {255, 0, 0, 255}},
        {"lightblue", {173, 216, 230, 255}}, {"nosuch", {255, 255, 255, 255}},
        {"#ee000080", {238, 0, 0, 128}},
    };
    for (const ColorCase& c : cases)
    {
        const ColorRGBA32 got = ParseMarkupColor(c.value);
        EXPECT_EQ(int(got.r), int(c.color.r)) << c.value;
        EXPECT_EQ(int(got.g), int(c.color.g)) << c.value;
        EXPECT_EQ(int(got.b), int(c.color.b)) << c.value;
        EXPECT_EQ(int(got.a), int(c.color.a)) << c.value;
    }
    // Quoted values lose their quotes, in tags and in the parser alike.
    for (const char* text : {"<color='red'>x</color>", "<color=\"red\">x</color>"})
    {
        const std::vector<FormatChange> out = Parse(text);
        ASSERT_EQ(out.size(), 2u) << text;
        EXPECT_EQ(int(out[0].color.r), 255) << text;
        EXPECT_EQ(int(out[0].color.g), 0) << text;
    }
}

struct SizeCase
{
    const char* text;
    float scale;
    int size;
};

TEST(RichTextMarkup, SizesScaleAndSaturate)
{
    // The scale is applied before rounding: 21 x 0.5 = 10.5 gives 11. At scale 4 a value beyond
    // the limit must still end at INT_MAX and not wrap.
    const SizeCase cases[] = {
        {"<size=20>x</size>", 0.5f, 10},
        {"<size=abc>x</size>", 1.0f, 0},
        {"<size=21>x</size>", 0.5f, 11}, // 10.5 rounds up
        // Beyond the int range the value saturates instead of overflowing.
        {"<size=99999999999>x</size>", 1.0f, INT_MAX},
        {"<size=99999999999>x</size>", 4.0f, INT_MAX},
        {"<size=-99999999999>x</size>", 1.0f, INT_MIN},
    };
    for (const SizeCase& c : cases)
    {
        const std::vector<FormatChange> out = Parse(c.text, c.scale);
        ASSERT_EQ(out.size(), 2u) << c.text;
        // The size flag is set even for "abc", whose size is 0.
        EXPECT_EQ(out[0].flags, 0x08u) << c.text;
        EXPECT_EQ(out[0].size, c.size) << c.text << " at " << c.scale;
    }
    const std::vector<FormatChange> material = Parse("<material=99999999999>x</material>");
    ASSERT_EQ(material.size(), 2u);
    EXPECT_EQ(material[0].material, INT_MAX);
}

TEST(RichTextMarkup, QuadAttributes)
{
    const std::vector<FormatChange> out = Parse("<quad material=1 size=32 x=0.5 y=0 width=0.5 height=1>");
    // A quad has no closing tag, so the one tag yields both records; the second has length 0 but
    // repeats the material.
    ASSERT_EQ(out.size(), 2u);
    // 0x20 for the quad, 0x10 for its material and 0x08 for its size.
    EXPECT_EQ(out[0].flags, 0x38u);
    EXPECT_EQ(out[0].position, 0);
    EXPECT_EQ(out[0].length, 54);
    EXPECT_EQ(out[0].material, 1);
    EXPECT_EQ(out[0].size, 32);
    EXPECT_EQ(out[0].quadX, 0.5f);
    EXPECT_EQ(out[0].quadY, 0.0f);
    EXPECT_EQ(out[0].quadWidth, 0.5f);
    EXPECT_EQ(out[0].quadHeight, 1.0f);
    EXPECT_EQ(out[1].flags, 0x8038u);
    EXPECT_EQ(out[1].length, 0);
    EXPECT_EQ(out[1].material, 1);

    // A value that is no number leaves its field; a quad's size is not scaled.
    const std::vector<FormatChange> other = Parse("<quad x=abc size=10 color=#e00>", 2.0f);
    ASSERT_EQ(other.size(), 2u);
    // 0x20 + 0x08 + 0x04: quad, size and colour. The unreadable x does not spoil the attributes
    // after it.
    EXPECT_EQ(other[0].flags, 0x2Cu);
    EXPECT_EQ(other[0].quadX, 0.0f);
    EXPECT_EQ(other[0].size, 10);
    EXPECT_EQ(int(other[0].color.r), 238);
}

TEST(RichTextMarkup, NestingCheck)
{
    // The check is driven by flags alone here; the other fields keep their initial values.
    std::vector<FormatChange> changes(2);
    changes[0].flags = 0x01;
    changes[1].flags = 0x8001;
    EXPECT_TRUE(ValidateMarkupNesting(changes));
    // Closes italic while bold is the open tag.
    changes[1].flags = 0x8002;
    EXPECT_FALSE(ValidateMarkupNesting(changes));
    changes.pop_back();
    EXPECT_FALSE(ValidateMarkupNesting(changes)); // left open
    changes[0].flags = 0x8001;
    EXPECT_FALSE(ValidateMarkupNesting(changes)); // closes nothing
    // Deep nesting has no limit.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<b>";
    for (int i = 0; i < 300; ++i)
        deep += "</b>";
    EXPECT_EQ(Parse(deep).size(), 600u);
}
} // namespace
