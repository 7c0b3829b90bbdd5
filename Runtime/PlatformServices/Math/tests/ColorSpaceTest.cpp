/*
 * Runs PlayerSettingsValue against a table of settings and sRGB-support callbacks, where null
 * means that no callback is installed.
 */
#include "Runtime/PlatformServices/Math/ColorSpace.h"

#include <gtest/gtest.h>

namespace
{
class ColorSpaceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The installed sources outlive a test, so both are cleared here to keep one test's
        // callbacks out of the next.
        SetActiveColorSpaceSource(nullptr);
        SetSRGBSupportSource(nullptr);
    }
};

int LinearSettings()
{
    return kLinearColorSpace;
}
int GammaSettings()
{
    return kGammaColorSpace;
}
bool NoSRGB()
{
    return false;
}
bool HasSRGB()
{
    return true;
}

TEST_F(ColorSpaceTest, AnswersTheInstalledSourcesOrMinusOne)
{
    struct Case
    {
        ActiveColorSpaceSource settings;
        SRGBSupportSource srgb;
        int expected;
    };
    // Without a settings source the answer is -1; linear gives 1 unless the sRGB source answers
    // false.
    const Case cases[] = {
        {nullptr, nullptr, -1},       {nullptr, HasSRGB, -1},      {LinearSettings, nullptr, 1},
        {LinearSettings, HasSRGB, 1}, {LinearSettings, NoSRGB, 0}, {GammaSettings, HasSRGB, 0},
    };
    for (const Case& c : cases)
    {
        SetActiveColorSpaceSource(c.settings);
        SetSRGBSupportSource(c.srgb);
        EXPECT_EQ(PlayerSettingsValue(), c.expected);
    }
}
} // namespace
