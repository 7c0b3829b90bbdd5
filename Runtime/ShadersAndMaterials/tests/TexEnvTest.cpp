// Texture environments: tiling snaps, construction from a property default, copies and
// detaching against the texture's user list, default-texture resolution, the raw-ID and UV-scale
// setters and the built-in texture binding.
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One tiling input and the values expected in storage; offset selects SetOffset over SetScale.
struct SnapCase
{
    bool offset;
    float x, y;
    float storedX, storedY;
};

class TexEnvSnapTest : public testing::TestWithParam<SnapCase>
{
};

// Compares with exact equality on purpose: a snapped value has to be 1 or 0 itself, and a value
// that is not snapped has to be kept unchanged.
TEST_P(TexEnvSnapTest, ValuesNearTheIdentityAreStoredAsIt)
{
    const SnapCase& c = GetParam();
    ShaderLab::TexEnv env;
    if (c.offset)
    {
        env.SetOffset(c.x, c.y);
        EXPECT_EQ(env.m_Offset[0], c.storedX);
        EXPECT_EQ(env.m_Offset[1], c.storedY);
    }
    else
    {
        env.SetScale(c.x, c.y);
        EXPECT_EQ(env.m_Scale[0], c.storedX);
        EXPECT_EQ(env.m_Scale[1], c.storedY);
    }
}

// A difference of 5e-7 from 1 snaps and one of 1e-5 does not. The third case shows that the pair
// snaps together: x is near enough to 1, but y is 2, so x keeps its 1.0000005. Offsets behave the
// same way around 0.
INSTANTIATE_TEST_SUITE_P(Tiling, TexEnvSnapTest,
                         testing::Values(SnapCase{false, 1.0000005f, 0.9999995f, 1.0f, 1.0f},
                                         SnapCase{false, 1.00001f, 1.0f, 1.00001f, 1.0f},
                                         SnapCase{false, 1.0000005f, 2.0f, 1.0000005f, 2.0f},
                                         SnapCase{true, 1e-7f, -1e-7f, 0.0f, 0.0f},
                                         SnapCase{true, 1e-5f, 0.0f, 1e-5f, 0.0f}));

class TexEnvTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The built-in environments and the global sheet outlive the test. They are unbound and
        // cleared before the textures are destroyed, so that none of them still refers to a
        // texture that is gone.
        for (ShaderLab::TexEnv& env : GetGlobalShaderState().builtinTexEnvs)
            ShaderLab::BindBuiltinTexEnv(env, nullptr, nullptr, -1, nullptr, -1);
        GetGlobalShaderState().sheet.Clear();
        for (SheetTestTexture* texture : m_Textures)
            DestroySingleObject(texture);
    }
    // The fixture keeps ownership through m_Textures; tests use the returned pointer and leave the
    // destruction to TearDown.
    SheetTestTexture* MakeTexture(int width, int height, int dimension = 2)
    {
        m_Textures.push_back(NewSheetTestTexture(width, height, dimension));
        return m_Textures.back();
    }
    ShaderPropertyTestDevice m_Device;
    std::vector<SheetTestTexture*> m_Textures;
};

TEST_F(TexEnvTest, FromAPropertyDefault)
{
    ShaderLab::TexEnv env("bump", ShaderLab::kTexEnvDimCube);
    EXPECT_EQ(uint32_t(env.m_DefaultNameID), 0xC0000007u);
    EXPECT_EQ(env.m_Dimension, 4);
    EXPECT_EQ(env.m_PropertyDimension, 4);
    EXPECT_EQ(env.m_TextureID, 0u);
    EXPECT_EQ(env.GetTexture(), nullptr);
    EXPECT_EQ(env.m_OwnerSheet, nullptr);
    EXPECT_EQ(env.m_ScaleOffsetValue, nullptr);
    const Vector4f st = env.GetScaleOffset();
    // The packed order is scale x, scale y, offset x, offset y, so an untouched environment gives
    // the identity tiling 1, 1, 0, 0.
    EXPECT_EQ(st, Vector4f(1, 1, 0, 0));
    EXPECT_STREQ(ShaderLab::TextureDimensionName(0), "NONE");
    EXPECT_STREQ(ShaderLab::TextureDimensionName(1), "1D");
    EXPECT_STREQ(ShaderLab::TextureDimensionName(4), "cubemap");
    EXPECT_STREQ(ShaderLab::TextureDimensionName(5), "any");
    // A dimension past the named ones yields a placeholder text instead of reading beyond them.
    EXPECT_STREQ(ShaderLab::TextureDimensionName(6), "?");
}

TEST_F(TexEnvTest, AWhiteDefaultWithoutATextureResolvesToTheBuiltinEnvironmentsTexture)
{
    SheetTestTexture* white = MakeTexture(4, 4);
    // The built-in environment has to hold a texture before SetTexture runs, because the default
    // is resolved during that call.
    ShaderLab::BindBuiltinTexEnv(GetBuiltinTexEnv(0), white, nullptr, 106, nullptr, 127);
    ShaderLab::TexEnv env("white", ShaderLab::kTexEnvDim2D);
    env.SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
    // The assigned ID keeps what the caller passed, here 0, while m_TextureID holds the texture
    // found through the default name.
    EXPECT_EQ(env.m_AssignedTextureID, 0u);
    EXPECT_EQ(env.m_TextureID, white->GetTextureID());
    EXPECT_NE(env.m_TextureID, 0u);
}

TEST_F(TexEnvTest, AnOrdinaryDefaultResolvesThroughTheGlobalSheet)
{
    SheetTestTexture* global = MakeTexture(4, 4);
    // The sheet entry and the environment's default share one name, which is the only link between
    // them. The second environment uses a name that was never set and ends up with ID 0.
    GetGlobalShaderState().sheet.SetTexture(FastPropertyName("_GlobalFallback"), global);
    ShaderLab::TexEnv env("_GlobalFallback", ShaderLab::kTexEnvDim2D);
    env.SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
    EXPECT_EQ(env.m_TextureID, global->GetTextureID());
    ShaderLab::TexEnv unknown("_NowhereAtAll", ShaderLab::kTexEnvDim2D);
    unknown.SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
    EXPECT_EQ(unknown.m_TextureID, 0u);
}

TEST_F(TexEnvTest, ABuiltinVectorNameAsDefaultResolvesToNoTexture)
{
    // "_Time" is built-in vector 68: there is no 68th built-in environment to read.
    ShaderLab::TexEnv env("_Time", ShaderLab::kTexEnvDim2D);
    env.SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
    EXPECT_EQ(env.m_TextureID, 0u);
}

TEST_F(TexEnvTest, SetTextureJoinsAndSwitchesUserListsAndTakesTheTexturesValues)
{
    SheetTestTexture* first = MakeTexture(4, 4);
    SheetTestTexture* second = MakeTexture(8, 8);
    // Set before the texture is attached, so the checks below show that SetTexture itself takes
    // over the UV scale and mip bias.
    second->SetUVScaleAndNotify(0.5f, 0.25f);
    second->SetMipMapBias(1.5f);
    ShaderLab::TexEnv env;
    Vector4f st(9, 9, 9, 9);
    env.SetTexture(first->GetTextureID(), 2, first, &st);
    // Repeating the same assignment must not enter the environment in the user list twice, hence a
    // count of 1.
    env.SetTexture(first->GetTextureID(), 2, first, &st);
    EXPECT_EQ(first->GetTexEnvUserCount(), 1);
    env.SetTexture(second->GetTextureID(), 2, second, &st);
    EXPECT_EQ(first->GetTexEnvUserCount(), 0);
    EXPECT_EQ(second->GetTexEnvUserCount(), 1);
    EXPECT_EQ(env.m_UVScale[0], 0.5f);
    EXPECT_EQ(env.m_MipBias, 1.5f);
    EXPECT_EQ(env.m_ScaleOffsetValue, &st);
    // The texture's UV-scale change rewrites the attached tiling vector.
    env.SetScale(2, 2);
    second->SetUVScaleAndNotify(1.0f, 0.5f);
    // The attached vector holds tiling times UV scale: 2 * 1.0 = 2 and 2 * 0.5 = 1, with the
    // offset still 0.
    EXPECT_EQ(st, Vector4f(2, 1, 0, 0));
    // Without a texture object it shows none: the old texture no longer counts it as a user.
    env.SetTexture(0, 0, nullptr, &st);
    EXPECT_EQ(second->GetTexEnvUserCount(), 0);
    EXPECT_EQ(env.m_UVScale[0], 1.0f);
    EXPECT_EQ(env.m_MipBias, 0.0f);
}

TEST_F(TexEnvTest, ACopyIsAFurtherUserAndDestructionLeavesTheList)
{
    SheetTestTexture* texture = MakeTexture(4, 4);
    // Allocated on the heap so that the original can be destroyed while its copy is still in use.
    ShaderLab::TexEnv* original = new ShaderLab::TexEnv("gray", 2);
    Vector4f st;
    original->SetTexture(texture->GetTextureID(), 2, texture, &st);
    original->SetScale(3, 4);
    {
        ShaderLab::TexEnv copy(*original);
        EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
        EXPECT_EQ(copy.GetTexture(), texture);
        // The copy shares the texture but not the tiling vector or the owning sheet; otherwise two
        // environments would write to the same vector.
        EXPECT_EQ(copy.m_ScaleOffsetValue, nullptr);
        EXPECT_EQ(copy.m_OwnerSheet, nullptr);
        EXPECT_EQ(copy.m_Scale[1], 4.0f);
        EXPECT_EQ(copy.m_DefaultNameID, original->m_DefaultNameID);
        EXPECT_EQ(copy.m_TextureID, texture->GetTextureID());
        // The original joined first and holds index 0, the copy index 1. Removal fills the gap
        // with the last user, so the copy moves to 0 and its stored index must follow, or its own
        // removal would address the wrong entry.
        delete original;
        // The last user moved into the freed place.
        ASSERT_EQ(texture->GetTexEnvUserCount(), 1);
        EXPECT_EQ(texture->GetTexEnvUser(0), &copy);
        EXPECT_EQ(copy.GetUserIndex(), 0);
    }
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
}

TEST_F(TexEnvTest, RawIDLeavesThePreviousTextureAndSetsItsUVScale)
{
    SheetTestTexture* texture = MakeTexture(4, 4);
    ShaderLab::TexEnv env;
    Vector4f st;
    env.SetTexture(texture->GetTextureID(), 2, texture, &st);
    // A raw ID comes without a texture object, so the environment leaves the user list, takes the
    // UV scale from the arguments and lets go of the tiling vector.
    env.SetTextureWithUVScale(42, 0.5f, 2.0f);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    EXPECT_EQ(env.m_TextureID, 42u);
    EXPECT_EQ(env.m_UVScale[1], 2.0f);
    EXPECT_EQ(env.m_ScaleOffsetValue, nullptr);
    // With no tiling vector attached the UV-scale setter only stores.
    env.SetUVScale(3, 3);
    // The scale is still 1, so the result is 1 * 3 in both directions, computed on request without
    // an attached vector.
    EXPECT_EQ(env.GetScaleOffset(), Vector4f(3, 3, 0, 0));
}

TEST_F(TexEnvTest, BuiltinBindingWritesOutputsAndDeviceSlots)
{
    SheetTestTexture* texture = MakeTexture(64, 32);
    BuiltinShaderParamValues& block = m_Device.GetBuiltinParamValues();
    // A recognisable filler, so that the later comparison can only succeed if the binding really
    // wrote slot 115.
    block.GetVector(115) = Vector4f(7, 7, 7, 7);
    Vector4f texel(0, 0, 0, 0), hdr(0, 0, 0, 0);
    ShaderLab::TexEnv& env = GetBuiltinTexEnv(9);
    ShaderLab::BindBuiltinTexEnv(env, texture, &texel, 115, &hdr, -1);
    // The layout is 1 / width, 1 / height, width, height, so 64 by 32 gives 1/64, 1/32, 64, 32.
    // The caller's vector and the device slot receive the same value.
    EXPECT_EQ(texel, Vector4f(1 / 64.0f, 1 / 32.0f, 64, 32));
    EXPECT_EQ(block.GetVector(115), texel);
    EXPECT_EQ(hdr, Vector4f(1, 0.01f, 0, 0));
    EXPECT_EQ(env.m_TextureID, texture->GetTextureID());
    EXPECT_EQ(env.GetTexture(), texture);
    EXPECT_EQ(env.m_ScaleOffsetValue, nullptr);

    // A null texture empties the environment and removes it from the user list, but slot 115 keeps
    // the values of the 64 by 32 texture.
    ShaderLab::BindBuiltinTexEnv(env, nullptr, &texel, 115, &hdr, -1);
    EXPECT_EQ(env.m_TextureID, 0u);
    EXPECT_EQ(env.m_Dimension, 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    // Nothing else is written without a texture.
    EXPECT_EQ(block.GetVector(115), Vector4f(1 / 64.0f, 1 / 32.0f, 64, 32));
}
} // namespace
