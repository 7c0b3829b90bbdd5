#include "Runtime/PlatformServices/GUID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(GUIDTest, TextGivesEachByteLowNibbleFirst)
{
    struct Case
    {
        unsigned char bytes[16];
        const char* text;
    };
    const Case cases[] = {
        {{0x12}, "21000000000000000000000000000000"},
        {{}, "00000000000000000000000000000000"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0, 0, 0, 0, 0xF0},
         "1032547698badcfe000000000000000f"},
    };
    for (const Case& c : cases)
    {
        GUID guid;
        std::memcpy(guid.data, c.bytes, 16);
        EXPECT_EQ(GUIDToString(guid), c.text);
    }
}

TEST(GUIDTest, GeneratedIdentifiersAreFreshVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID guid;
        GenerateGUID(guid);
        EXPECT_TRUE(guid.IsValid());
        unsigned char bytes[16];
        std::memcpy(bytes, guid.data, 16);
        EXPECT_EQ(bytes[6] & 0xF0, 0x40);
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);
        const std::string text = GUIDToString(guid);
        EXPECT_EQ(text.size(), 32u);
        EXPECT_TRUE(seen.insert(text).second);
    }
}

TEST(GUIDTest, CompareWordByWord)
{
    EXPECT_EQ(GUID(1, 2, 3, 4), GUID(1, 2, 3, 4));
    EXPECT_NE(GUID(1, 2, 3, 4), GUID(1, 2, 3, 5));
    EXPECT_LT(GUID(1, 9, 9, 9), GUID(2, 0, 0, 0));
    EXPECT_FALSE(GUID().IsValid());
}
