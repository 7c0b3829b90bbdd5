// Forward and vertex-lit light set-up: the per-object block, the pass built-ins, the light-texture
// matrices, the fixed-function lights and the light scissor, on the recording device.
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/ForwardLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The tests fill m_Lights with light records and m_Entries with per-object entries, most important
// first, and SetupBlock packs them into m_Buffer as one block. That block is checked directly or
// handed to SetupForwardBaseLights, after which the values are read back from the recording
// device. An entry names its light by record index, so the record has to exist before its entry is
// pushed, and a test that calls AddRecord itself must push the matching entry too.
class ForwardLightsTest : public ObjectLightsTestBase
{
protected:
    void SetUp() override
    {
        ObjectLightsTestBase::SetUp();
        m_Settings.maxPixelLights = 2;
        // Cleared first because the ambient term is added to what is already there. The result is
        // the baseline against which SameSH tells whether a light was folded into the block's SH.
        m_Settings.ambientSH.SetZero();
        m_Settings.ambientSH.AddAmbientLight(0.1f, 0.2f, 0.3f);
        m_Node = MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    }

    // A point light on screen at x with the given importance entry.
    void AddPoint(float x, float importance, int renderMode = kLightRenderModeAuto)
    {
        Light* light = MakePlacedLight(kLightPoint, Vector3f(x, 0.0f, 0.0f), 10.0f);
        light->SetRenderMode(renderMode);
        AddRecord(*light, kActiveLightGroupOnScreenPoint);
        // Read after AddRecord, so size - 1 is the record just added; the first light gets entry
        // index 0.
        m_Entries.push_back(PerObjectLightEntry{int(m_Lights.lights.size()) - 1, importance});
    }
    const ForwardLightsBlock& SetupBlock()
    {
        // The set-up returns an offset rather than a pointer, so the block's address is worked out
        // from m_Buffer only after the call has finished growing it. The block holds pointers to
        // light records, hence the check for a multiple of 8.
        const size_t offset =
            SetupObjectForwardLights(m_Buffer, m_Entries.data(), int(m_Entries.size()), m_Lights, m_Node, m_Settings);
        EXPECT_EQ(offset % 8, 0u);
        // The reference points into m_Buffer, so it is good only until the buffer is cleared or
        // grows again.
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
    }
    // Points into m_Lights.lights, so take it after the last light has been added.
    const ActiveLight* Record(int i) const { return &m_Lights.lights[size_t(i)]; }
    const Vector4f& Vector(int index) { return m_Device.GetBuiltinParamValues().GetVector(index); }
    static bool SameSH(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b)
    {
        // Compares bits, not values within a tolerance: it answers whether the coefficients are an
        // untouched copy.
        return std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0;
    }

    ForwardLightSettings m_Settings;
    VisibleNode m_Node;
    std::vector<PerObjectLightEntry> m_Entries;
    ForwardLightsBuffer m_Buffer{kMemTempAlloc};
};
} // namespace

TEST_F(ForwardLightsTest, LastAutomaticPixelLightCrossFadesIntoTheFirstVertexLight)
{
    AddPoint(1.0f, 3.0f);
    AddPoint(2.0f, 2.0f);
    AddPoint(3.0f, 1.0f);
    const ForwardLightsBlock& block = SetupBlock();
    EXPECT_EQ(block.mainLight, nullptr);
    ASSERT_EQ(block.pixelLightCount, 2);
    ASSERT_EQ(block.vertexLightCount, 2);
    EXPECT_EQ(block.GetLights()[0], Record(0));
    EXPECT_EQ(block.GetLights()[1], Record(1));
    // The last pixel light's lead over the next light, divided by the lead of the light before it:
    // (2 - 1) / (3 - 1 + 0.001) = 0.49975. The small term keeps the divisor above zero when the
    // importances are equal.
    EXPECT_FLOAT_EQ(block.lastPixelLightFade, 1.0f / 2.001f);
    // The faded light is in both lists: the pixel list draws its faded share and the first vertex
    // slot takes the rest.
    EXPECT_EQ(block.GetVertexLights()[0], Record(1));
    EXPECT_EQ(block.GetVertexLights()[1], Record(2));
    // Both remaining lights fit in the vertex slots and no candidate follows the last one, so it
    // is not faded.
    EXPECT_FLOAT_EQ(block.lastVertexLightFade, 1.0f);
    EXPECT_TRUE(SameSH(block.sh, m_Settings.ambientSH));

    SetupForwardBaseLights(block);
    const float white = Record(1)->light->GetFinalColor().r;
    // The remainder of the pixel fade, 1 - 0.49975 = 0.50025, so the two shares add up to the
    // light's full colour.
    EXPECT_NEAR(Vector(0).x, white * 0.50025f, 1e-6f);
    EXPECT_FLOAT_EQ(Vector(1).x, Record(2)->light->GetFinalColor().r);
    EXPECT_EQ(Vector(2), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Vertex light positions are stored by axis, one component per light: Record(1) is at x = 2
    // and Record(2) at x = 3, and the two empty slots read 0.
    EXPECT_EQ(Vector(73), Vector4f(2.0f, 3.0f, 0.0f, 0.0f));
    // Again one component per light. Both lights have range 10 and so share a value; the empty
    // slots hold 1, not 0.
    EXPECT_EQ(Vector(76), Vector4f(0.25f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(GetGlobalShaderState().keywords.keywords.IsEnabled(GetVertexLightKeywordIndex()));
    EXPECT_EQ(Vector(34), Vector4f(0.0f, 0.0f, 0.0f, 0.0f)) << "no main light";
}

// An important light sorted after the faded one must not become the last pixel light: the add loop
// fades the last one and the base pass draws the faded light's remainder.
TEST_F(ForwardLightsTest, ImportantLightAfterTheFadedOneKeepsTheFadedLightLast)
{
    AddPoint(1.0f, 1500.0f);
    AddPoint(2.0f, 1400.0f);
    AddPoint(3.0f, 1300.0f, kLightRenderModeImportant);
    AddPoint(4.0f, 1200.0f);
    const ForwardLightsBlock& block = SetupBlock();
    // The budget of 2 takes the first two lights, and the important light comes on top of it,
    // which makes 3.
    ASSERT_EQ(block.pixelLightCount, 3);
    EXPECT_EQ(block.GetLights()[0], Record(0));
    // Record(2) moves ahead of Record(1) although its importance is lower, so that the faded light
    // stays at the end.
    EXPECT_EQ(block.GetLights()[1], Record(2));
    EXPECT_EQ(block.GetLights()[2], Record(1));
    // The importances are 100 apart, so the lead of 100 is divided by 200 + 0.001, just under a
    // half.
    EXPECT_NEAR(block.lastPixelLightFade, 100.0f / 200.001f, 1e-6f);
    ASSERT_EQ(block.vertexLightCount, 2);
    // Vertex slot 0 has to be the light that is last in the pixel list, since it carries that
    // light's remainder. The important light has no share here.
    EXPECT_EQ(block.GetVertexLights()[0], Record(1));
    EXPECT_EQ(block.GetVertexLights()[1], Record(3));
}

TEST_F(ForwardLightsTest, FifthVertexCandidateGoesToTheSH)
{
    // With no pixel budget, all five lights, importances 5 down to 1, compete for the vertex
    // slots.
    m_Settings.maxPixelLights = 0;
    for (int i = 0; i < 5; ++i)
        AddPoint(1.0f + float(i), 5.0f - float(i));
    const ForwardLightsBlock& block = SetupBlock();
    EXPECT_EQ(block.pixelLightCount, 0);
    ASSERT_EQ(block.vertexLightCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block.GetVertexLights()[i], Record(i));
    // Shows only that something was added to the ambient SH, not how much.
    EXPECT_FALSE(SameSH(block.sh, m_Settings.ambientSH));
    // k = 3: (2 - 1) / (3 - 1 + 0.001).
    EXPECT_FLOAT_EQ(block.lastVertexLightFade, 1.0f / 2.001f);
}

TEST_F(ForwardLightsTest, LightmappedObjectGetsOnlyPixelAndMainLights)
{
    m_Settings.flags = kForwardLightsLightmapped;
    m_Settings.maxPixelLights = 1;
    Light* sun = MakeLight(kLightDirectional);
    AddRecord(*sun, kActiveLightGroupDirectional).lightmappingKind = kActiveLightLightmappedRealtime;
    m_Lights.hasMainLight = 1;
    m_Entries.push_back(PerObjectLightEntry{0, 1.0f});
    AddPoint(1.0f, 0.9f);
    AddPoint(2.0f, 0.8f);
    AddPoint(3.0f, 0.7f);
    const ForwardLightsBlock& block = SetupBlock();
    EXPECT_EQ(block.mainLight, Record(0));
    // The main light does not use up the budget of 1, so the first point light still gets a pixel
    // pass.
    ASSERT_EQ(block.pixelLightCount, 1);
    EXPECT_EQ(block.GetLights()[0], Record(1));
    // The lights of importance 0.8 and 0.7 are dropped: they reach neither the vertex slots nor,
    // as the next check shows, the SH.
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_TRUE(SameSH(block.sh, m_Settings.ambientSH));
    // The fade still applies to the pixel light; nothing takes the remainder.
    EXPECT_NEAR(block.lastPixelLightFade, 0.1f / 0.201f, 1e-5f);
}

TEST_F(ForwardLightsTest, CookieDirectionalLightIsNeverMain)
{
    m_Settings.maxPixelLights = 1;
    Light* sun = MakeLight(kLightDirectional);
    sun->SetCookie(PPtr<Texture>(MakeTexture(16, 16)->GetInstanceID()));
    // Stops here if the cookie did not take effect, since the rest of the test would then be about
    // a plain directional light.
    ASSERT_EQ(sun->GetTextureMatrixKind(), kLightTextureMatrixDirectionalCookie);
    AddRecord(*sun, kActiveLightGroupDirectional);
    Light* plain = MakeLight(kLightDirectional);
    AddRecord(*plain, kActiveLightGroupDirectional);
    // The cookie light ranks first, so importance alone would have made it the main light.
    m_Entries = {{0, 2.0f}, {1, 1.0f}};
    const ForwardLightsBlock& block = SetupBlock();
    EXPECT_EQ(block.mainLight, Record(1));
    ASSERT_EQ(block.pixelLightCount, 1);
    // Passed over as main light, the cookie light takes the single pixel slot instead.
    EXPECT_EQ(block.GetLights()[0], Record(0));
}

TEST_F(ForwardLightsTest, MainLightSetsTheBasePassAndNoVertexLightClearsTheKeyword)
{
    Light* sun = MakeLight(kLightDirectional);
    // A quarter turn about y carries the light's forward axis from +z to +x.
    sun->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), float(M_PI) / 2.0f));
    AddRecord(*sun, kActiveLightGroupDirectional);
    m_Lights.hasMainLight = 1;
    m_Entries.push_back(PerObjectLightEntry{0, 1.0f});
    const ForwardLightsBlock& block = SetupBlock();
    EXPECT_EQ(block.mainLight, Record(0));
    EXPECT_EQ(block.GetLightCount(), 0);

    // Switched on beforehand, so that finding it off proves the set-up clears it and not merely
    // that nobody had set it.
    GetGlobalShaderState().keywords.keywords.Enable(GetVertexLightKeywordIndex());
    SetupForwardBaseLights(block);
    EXPECT_FALSE(GetGlobalShaderState().keywords.keywords.IsEnabled(GetVertexLightKeywordIndex()));
    // Rotated to look along +x: the light comes from -x.
    EXPECT_NEAR(Vector(33).x, -1.0f, 1e-6f);
    EXPECT_NEAR(Vector(33).z, 0.0f, 1e-6f);
    // w is 0 for a direction; the add pass test expects 1 in the same place for a position.
    EXPECT_EQ(Vector(33).w, 0.0f);
    EXPECT_FLOAT_EQ(Vector(34).x, sun->GetFinalColor().r);
    EXPECT_TRUE(GetGlobalShaderState().keywords.keywords.IsEnabled(kLightKeywordDirectional));
}

TEST_F(ForwardLightsTest, OffscreenLightsAreDroppedForForwardPasses)
{
    AddPoint(1.0f, 2.0f);
    Light* off = MakePlacedLight(kLightPoint, Vector3f(5.0f, 0.0f, 0.0f));
    AddRecord(*off, kActiveLightGroupOffScreenPoint);
    m_Entries.push_back(PerObjectLightEntry{1, 1.0f});
    m_Node.lightData = 1;
    const ForwardLightsBlock& block = SetupBlock();
    // The pixel budget of 2 still had room, so the second light is missing because of its group
    // and not for lack of a slot.
    EXPECT_EQ(block.GetLightCount(), 1);

    // The first block lives in this buffer and must not be read from here on.
    m_Buffer.clear();
    m_Settings.flags = kForwardLightsVertexLit;
    const ForwardLightsBlock& vertexLit = SetupBlock();
    // With the vertex-lit flag the off-screen light is kept, and both lights go to the vertex list
    // in spite of the pixel budget.
    EXPECT_EQ(vertexLit.vertexLightCount, 2);
    EXPECT_EQ(vertexLit.pixelLightCount, 0);
}

TEST_F(ForwardLightsTest, AddPassSetsPositionColourAndLightTexture)
{
    AddPoint(1.0f, 1.0f);
    Light& light = *Record(0)->light;
    SetupForwardAddLight(light, 0.25f);
    EXPECT_EQ(Vector(33), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    // The second argument scales the colour, which is how the fade of the last pixel light is
    // applied.
    EXPECT_FLOAT_EQ(Vector(34).x, light.GetFinalColor().r * 0.25f);
    EXPECT_TRUE(GetGlobalShaderState().keywords.keywords.IsEnabled(kLightKeywordPoint));
    // Point: world to light, then 1 / range.
    const Matrix4x4f& m = m_Device.GetBuiltinParamValues().GetMatrix(14);
    // The light is at x = 1 with range 10, so x = 6 maps to (6 - 1) / 10 = 0.5.
    const Vector3f p = m.MultiplyPoint3(Vector3f(6.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
}

TEST_F(ForwardLightsTest, LightTextureMatrixByKind)
{
    Light* sun = MakeLight(kLightDirectional);
    sun->SetCookieSize(10.0f);
    sun->SetCookie(PPtr<Texture>(MakeTexture(16, 16)->GetInstanceID()));
    Matrix4x4f identity;
    identity.SetIdentity();
    Matrix4x4f out;
    sun->CalculateLightTextureMatrix(identity, out);
    // The cookie size of 10 spans one texture repeat centred on the light: 2 / 10 + 0.5 = 0.7 and
    // -3 / 10 + 0.5 = 0.2. Depth is flattened to 0.
    const Vector3f p = out.MultiplyPoint3(Vector3f(2.0f, -3.0f, 7.0f));
    EXPECT_NEAR(p.x, 0.7f, 1e-6f);
    EXPECT_NEAR(p.y, 0.2f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);

    Light* spot = MakeLight(kLightSpot);
    spot->SetRange(4.0f);
    spot->SetSpotAngle(90.0f);
    spot->CalculateLightTextureMatrix(identity, out);
    // x, y, z scaled by 1 / range; w = 2 tan(45 degrees) z / range.
    EXPECT_NEAR(out.Get(0, 0), 0.25f, 1e-6f);
    EXPECT_NEAR(out.Get(2, 2), 0.25f, 1e-6f);
    EXPECT_NEAR(out.Get(3, 2), 0.5f, 1e-5f);
    // No constant part in w, so the projection divides by depth alone and w is 0 at the tip of the
    // cone.
    EXPECT_NEAR(out.Get(3, 3), 0.0f, 1e-6f);

    // Kind 3 (directional without cookie) leaves the output alone.
    Light* plain = MakeLight(kLightDirectional);
    // A scale of 3 can be told from both an identity and a computed matrix, so it shows that
    // nothing was written.
    out.SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    plain->CalculateLightTextureMatrix(identity, out);
    EXPECT_EQ(out.Get(0, 0), 3.0f);
}

TEST_F(ForwardLightsTest, VertexLightsStopAtTheDeviceMaximum)
{
    const int saved = GetGraphicsCaps().maxLights;
    // Set below the three lights made here so that the limit is reached. The caps are global,
    // hence the restore at the end.
    GetGraphicsCaps().maxLights = 2;
    for (int i = 0; i < 3; ++i)
        AddPoint(1.0f + float(i), 1.0f);
    Record(0)->light->SetIntensity(0.5f);
    const ActiveLight* refs[3] = {Record(0), Record(1), Record(2)};
    m_Lights.lights[0].fade = 0.5f;
    SetupVertexLights(3, refs);
    ASSERT_EQ(m_Device.m_Lights.size(), 2u);
    EXPECT_EQ(m_Device.m_Lights[0].index, 0);
    // Intensity 0.5 times the record's fade 0.5 gives 0.25; alpha is not scaled and stays 1.
    EXPECT_FLOAT_EQ(m_Device.m_Lights[0].light.color[0], 0.25f);
    EXPECT_EQ(m_Device.m_Lights[0].light.color[3], 1.0f);
    EXPECT_EQ(m_Device.m_Lights[1].index, 1);
    ASSERT_EQ(m_Device.m_DisabledLightsFrom.size(), 1u);
    // Everything from the first unused index on is switched off, so lights set for an earlier
    // object do not linger.
    EXPECT_EQ(m_Device.m_DisabledLightsFrom[0], 2);

    // Packing applies the same device limit: three entries go in and two lights come out.
    const size_t offset = SetupVertexLitLights(m_Buffer, m_Entries.data(), int(m_Entries.size()), m_Lights);
    const auto& block = *reinterpret_cast<const VertexLitLightsBlock*>(m_Buffer.data() + offset);
    EXPECT_EQ(block.lightCount, 2);
    EXPECT_EQ(block.GetLights()[1], Record(1));
    GetGraphicsCaps().maxLights = saved;
}

TEST_F(ForwardLightsTest, ScissorIsTheLightRectInBackBufferPixels)
{
    // The test installs its own screen manager and resets the pointer to null at the end, so none
    // may be present beforehand.
    ASSERT_EQ(GetScreenManagerPtr(), nullptr);
    SetScreenManager(new ScreenManager());
    GetScreenManager().SetSize(200.0f, 100.0f);
    m_Device.SetInvertProjectionMatrix(true);
    SetLightScissorRect(Rectf(0.1f, 0.2f, 0.5f, 0.25f), Rectf(0.0f, 0.0f, 200.0f, 100.0f), false, m_Device);
    ASSERT_EQ(m_Device.m_ScissorCalls.size(), 1u);
    EXPECT_TRUE(m_Device.m_ScissorCalls[0].on);
    // In pixels the rectangle is x 0.1 * 200 = 20, width 100 and height 25. With the inverted
    // projection y counts from the other edge: 100 - 20 - 25 = 55.
    const int32_t expected[4] = {20, 55, 100, 25};
    EXPECT_EQ(0, std::memcmp(m_Device.m_ScissorCalls[0].rect, expected, sizeof(expected)));

    const int32_t saved[4] = {1, 2, 3, 4};
    // A non-zero first argument brings the saved rectangle back; zero turns the scissor off and
    // the rectangle does not matter.
    RestoreScissorRect(1, saved, m_Device);
    RestoreScissorRect(0, saved, m_Device);
    ASSERT_EQ(m_Device.m_ScissorCalls.size(), 3u);
    EXPECT_TRUE(m_Device.m_ScissorCalls[1].on);
    EXPECT_EQ(0, std::memcmp(m_Device.m_ScissorCalls[1].rect, saved, sizeof(saved)));
    EXPECT_FALSE(m_Device.m_ScissorCalls[2].on);
    m_Device.SetInvertProjectionMatrix(false);
    SetScreenManager(nullptr);
}
