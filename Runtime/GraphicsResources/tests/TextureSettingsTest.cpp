// The texture base: the anisotropy each quality mode sends, the limits' reports, applying only on
// change, the environment users' bookkeeping, reloads, and the decode vectors.
#include "Runtime/GraphicsResources/TextureDecodeValues.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The list lives in a function static because the log callback is a plain function with no fixture
// to write to; SetUp empties it, so each test sees its own messages.
std::vector<std::string>& TextureSettingsErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Only error-type messages are kept, so a test can compare the whole list exactly without warnings
// or plain logs getting in the way.
void RecordTextureSettingsError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        TextureSettingsErrors().push_back(message);
}

// The quality state is static in Texture and would carry over from one test to the next, so it is
// reset on both sides. The device is a member, so it is already the active one when SetUp runs and
// is put back only after TearDown; textures made in a test body are gone by then.
class TextureSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Texture::ResetQualityState();
        TextureSettingsErrors().clear();
        SetLogCallback(&RecordTextureSettingsError, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        Texture::ResetQualityState();
    }
    TextureRecordingGfxDevice m_Device;
};

// One row: the mode given to SetAnisoLimit, the filter and level stored in the texture, and the
// level the device must receive.
struct AnisoCase
{
    // It becomes the suffix of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    int mode;
    int filter;
    int aniso;
    int sent;
};

class TextureAnisoTest : public TextureSettingsTest, public testing::WithParamInterface<AnisoCase>
{
};

TEST_P(TextureAnisoTest, ModeSendsEffectiveAniso)
{
    const AnisoCase& c = GetParam();
    TestTextureHolder texture;
    // The fields are written directly instead of through the setters, so values such as 20 or 0
    // reach the limit logic as they are.
    texture->GetSettingsForEdit().m_FilterMode = c.filter;
    texture->GetSettingsForEdit().m_Aniso = c.aniso;
    // Drops what creating the texture recorded, so the entry read below can only come from the
    // forced call.
    m_Device.m_Params.clear();
    // Forced, because a row's mode may equal the one already in effect after the reset, and an
    // unforced call would then send nothing.
    Texture::SetAnisoLimit(c.mode, true);
    ASSERT_FALSE(m_Device.m_Params.empty());
    EXPECT_EQ(m_Device.m_Params.back().aniso, c.sent);
    EXPECT_EQ(m_Device.m_Params.back().texture, texture->GetTextureID());
    EXPECT_EQ(m_Device.m_Params.back().dimension, int(kTexDim2D));
}

// Mode 0 sends 1 whatever is stored. Mode 1 sends the texture's own level up to 16, so 20 becomes
// 16. Mode 2 raises 1 to 9 but leaves 12 alone. Filter 0 gives 1 even in mode 2, and a stored 0
// also gives 1 there instead of being raised to 9.
INSTANTIATE_TEST_SUITE_P(Modes, TextureAnisoTest,
                         testing::Values(AnisoCase{"DisabledSendsOne", 0, 1, 12, 1},
                                         AnisoCase{"ForcedRaisesOneToNine", 2, 1, 1, 9},
                                         AnisoCase{"ForcedKeepsTwelve", 2, 1, 12, 12},
                                         AnisoCase{"PerTextureCapsTwentyAtSixteen", 1, 1, 20, 16},
                                         AnisoCase{"PointAlwaysOne", 2, 0, 12, 1},
                                         AnisoCase{"ZeroAnisoIsOne", 2, 2, 0, 1}),
                         [](const testing::TestParamInfo<AnisoCase>& info) { return std::string(info.param.name); });

// Limits outside 1 to 16 are reported, the minimum first, yet stored without clamping.
TEST_F(TextureSettingsTest, GlobalLimitsReportBothAndStoreThem)
{
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_EQ(TextureSettingsErrors(), (std::vector<std::string>{"gUserMinAniso < 1", "gUserMaxAniso > 16"}));
    // The start value matches neither expected result, so both outputs must have been written by
    // the getter.
    int minAniso = -5, maxAniso = -5;
    Texture::GetGlobalAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 0);
    EXPECT_EQ(maxAniso, 17);
}

// With one live texture, each pass over the textures adds exactly one record: the change to mode 2
// gives the first, the repeat none, the forced repeat the second.
TEST_F(TextureSettingsTest, SameModeReappliesOnlyWhenForced)
{
    TestTextureHolder texture;
    m_Device.m_Params.clear();
    Texture::SetAnisoLimit(2, false);
    Texture::SetAnisoLimit(2, false);
    EXPECT_EQ(m_Device.m_Params.size(), 1u);
    Texture::SetAnisoLimit(2, true);
    EXPECT_EQ(m_Device.m_Params.size(), 2u);
}

TEST_F(TextureSettingsTest, SettersApplyOnlyOnChange)
{
    RecordingTexEnvUser user; // outlives the texture, which detaches it
    TestTextureHolder texture;
    texture->AddTexEnvUser(&user);
    m_Device.m_Params.clear();
    texture->SetFilterMode(1); // the default
    texture->SetWrapMode(0);
    EXPECT_TRUE(m_Device.m_Params.empty());
    texture->SetWrapMode(1);
    ASSERT_EQ(m_Device.m_Params.size(), 1u);
    EXPECT_EQ(m_Device.m_Params[0].wrap, 1);
    texture->SetMipMapBias(-0.5f);
    // This list is not cleared as m_Params is, so it counts every bias sent since the user was
    // attached: two, with the new one last.
    ASSERT_EQ(user.m_MipBiases.size(), 2u);
    EXPECT_EQ(user.m_MipBiases.back(), -0.5f);
}

// Out-of-range values go to the nearest end: filter 7 becomes 2, wrap -3 becomes 0. No texture or
// device call is involved.
TEST_F(TextureSettingsTest, CheckConsistencyClampsFilterAndWrap)
{
    GLTextureSettings settings;
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -3;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_WrapMode, 0);
}

// Removal fills the gap with the last user instead of shifting the rest, so c jumps from index 2
// to 0 while b stays at 1. Each user's stored index has to follow the move.
TEST_F(TextureSettingsTest, RemovingTheFirstOfThreeMovesTheThirdToIndexZero)
{
    RecordingTexEnvUser a, b, c;
    TestTextureHolder texture;
    texture->AddTexEnvUser(&a);
    texture->AddTexEnvUser(&b);
    texture->AddTexEnvUser(&c);
    EXPECT_EQ(c.m_UserIndex, 2);
    texture->RemoveTexEnvUser(&a, 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
    EXPECT_EQ(texture->GetTexEnvUser(0), &c);
    EXPECT_EQ(c.m_UserIndex, 0);
    EXPECT_EQ(a.m_UserTexture, nullptr);
    // The indexes passed are the ones valid after the first removal: b is now the last, and taking
    // it out leaves c at 0.
    texture->RemoveTexEnvUser(&b, 1);
    texture->RemoveTexEnvUser(&c, 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
}

TEST_F(TextureSettingsTest, DestroyDetachesUsersAndFreesTheID)
{
    // Declared outside the inner scope, so it is still alive to be checked once the texture has
    // been destroyed.
    RecordingTexEnvUser user;
    {
        TestTextureHolder texture;
        EXPECT_NE(texture->GetTextureID(), 0);
        texture->AddTexEnvUser(&user);
        texture->NotifyTexEnvsOfUVScale();
        // SetUVScale appends x and y, so two values mean a single call: attaching the user sent no
        // scale of its own.
        EXPECT_EQ(user.m_UVScales, (std::vector<float>{1.0f, 1.0f}));
    }
    EXPECT_EQ(user.m_UserTexture, nullptr);
}

// These counters sit at namespace scope so that lambdas without captures can raise them.
int g_ProceduralReloads = 0;
int g_SpriteMarks = 0;

TEST_F(TextureSettingsTest, MasterLimitReloadsOnceAndTellsListenersAfter)
{
    g_ProceduralReloads = g_SpriteMarks = 0;
    Texture::SetReloadNotices([](bool, bool) { ++g_ProceduralReloads; }, [] { ++g_SpriteMarks; });
    RecordingTexEnvUser user;
    TestTextureHolder texture;
    Texture::SetMasterTextureLimit(0, true); // unchanged: nothing
    EXPECT_EQ(texture->m_Uploads, 0);
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(texture->m_Unloads, 1);
    EXPECT_EQ(texture->m_Uploads, 1);
    EXPECT_EQ(g_ProceduralReloads, 1);
    EXPECT_EQ(g_SpriteMarks, 1);
    texture->AddTexEnvUser(&user);
    // With these flags the texture uploads again and keeps its user; the call below, with the
    // second and last flags off and the third on, leaves it without users.
    Texture::ReloadAll(true, true, false, true);
    EXPECT_EQ(texture->m_Uploads, 2);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    Texture::ReloadAll(true, false, true, false);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    // The notices are static, so they are taken off before another test's reload could raise the
    // counters.
    Texture::SetReloadNotices(nullptr, nullptr);
}

// The first two numbers are the inputs, the mode and the sRGB flag; x to w are the vector expected
// back.
struct DecodeCase
{
    const char* name;
    int mode, srgb;
    float x, y, z, w;
};

class TextureDecodeValuesTest : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(TextureDecodeValuesTest, ModeGivesVector)
{
    const DecodeCase& c = GetParam();
    Vector4f out(0, 0, 0, 0);
    // The last argument is 1 in every row, so the expected vectors hold for that value only.
    GetTextureHDRDecodeValues(out, c.mode, c.srgb, 1.0f);
    EXPECT_FLOAT_EQ(out.x, c.x);
    EXPECT_FLOAT_EQ(out.y, c.y);
    EXPECT_FLOAT_EQ(out.z, c.z);
    EXPECT_FLOAT_EQ(out.w, c.w);
}

// Modes 0, 3 and 6 share one vector, and so do 1 and 7. Modes 2 and 5 give 5 with exponent 1 when
// the flag is off; with it on, mode 2 gives exponent 2.2 and 5 to the power 2.2, which is
// 34.493244. Mode 4 alone sets z, to -1.
INSTANTIATE_TEST_SUITE_P(Modes, TextureDecodeValuesTest,
                         testing::Values(DecodeCase{"Plain", 0, 0, 1, 0.01f, 0, 0}, DecodeCase{"PlainSRGB", 0, 1, 1, 0.01f, 0, 0},
                                         DecodeCase{"Doubled", 1, 0, 2, 0.01f, 0, 0}, DecodeCase{"Doubled7", 7, 1, 2, 0.01f, 0, 0},
                                         DecodeCase{"RangeSRGBLinear", 2, 1, 34.493244f, 2.2f, 0, 0},
                                         DecodeCase{"RangeGamma", 2, 0, 5, 1, 0, 0}, DecodeCase{"Range5", 5, 0, 5, 1, 0, 0},
                                         DecodeCase{"Normal", 4, 0, 2, 0.01f, -1, 0}, DecodeCase{"Other3", 3, 0, 1, 0.01f, 0, 0},
                                         DecodeCase{"Other6", 6, 1, 1, 0.01f, 0, 0}),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// The argument is a bit mask: 4 is bit two and reloads the texture once, while 2 is bit one and
// leaves the upload count at 1.
TEST_F(TextureSettingsTest, DeviceResourceReloadBitTwoReloadsTextures)
{
    TestTextureHolder texture;
    EXPECT_EQ(ReloadDeviceResources(4), 0);
    EXPECT_EQ(texture->m_Unloads, 1);
    EXPECT_EQ(texture->m_Uploads, 1);
    ReloadDeviceResources(2);
    EXPECT_EQ(texture->m_Uploads, 1);
}
} // namespace
