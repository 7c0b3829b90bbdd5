/*
 * Checks that ParseVersionNumber packs a version text into 32 bits whose order is the order of
 * versions. A table fixes the exact packing, and a second test compares pairs.
 */
#include "Runtime/PlatformServices/VersionNumber.h"

#include <gtest/gtest.h>

#include <cstdio>

// Read in hex, two digits hold the major version, then come one each for minor, patch and stage,
// and three for the build: 4.6.9p123 becomes 04 6 9 A 123.
TEST(VersionNumberTest, PacksVersionTexts)
{
    struct Case
    {
        const char* text;
        uint32_t packed;
    };
    const Case cases[] = {
        {"", 0},
        {"5.0.2f1", 0x05028001},
        {"10.1.0b5", 0x10106005},
        {"5.0.2", 0x05028000},
        {"2.6.1f3", 0x02618003},
        {"4.6.9p123", 0x0469A123},
        {"4.6.9P2", 0x0469A002},
        {"5.1.0a12", 0x05104012},
        {"5.1.0A1", 0x05104001},
        {"5.1.0d1", 0x05102001},
        {"5.1.0B7", 0x05106007},
        {"5.1.0r4", 0x05108004},
        {"5.1.0R4", 0x05108004},
        {"5.1.0x4", 0x05100004},    // an unknown stage letter
        {"5.1.0c4", 0x05100004},    // "c" has no stage
        {"5.1.0f1234", 0x05108123}, // at most three build digits
        {"5.", 0x05008000},         // a "." at the end stops with the final stage
        {"5.3.", 0x05308000},
        {"9", 0x09008000},
        {"18.2.1f1", 0x18218001},
    };
    for (const Case& c : cases)
    {
        // Comparing hex text makes a failure show which digit is wrong.
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%08X", c.packed);
        char got[16];
        std::snprintf(got, sizeof(got), "%08X", ParseVersionNumber(c.text));
        EXPECT_STREQ(got, expected) << c.text;
    }
}

TEST(VersionNumberTest, PackedNumbersCompareLikeVersions)
{
    EXPECT_GT(ParseVersionNumber("5.0.2f1"), ParseVersionNumber("2.6.1f3"));
    EXPECT_GT(ParseVersionNumber("5.0.2f1"), ParseVersionNumber("5.0.2b9"));
    // The stage outweighs the build: A001 is above 8009.
    EXPECT_GT(ParseVersionNumber("5.0.2p1"), ParseVersionNumber("5.0.2f9"));
    EXPECT_GT(ParseVersionNumber("10.0.0a1"), ParseVersionNumber("5.6.7f3"));
}
