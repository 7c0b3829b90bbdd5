/*
 * Drives the light and ambient side of the GI scene and checks which changes get reported. A test
 * alters a light or a render setting, runs one frame of the counting client, and reads how many
 * calls came and how many records were added or removed. The client keeps its light list and
 * environment hash between frames, so an unchanged frame has nothing to say. The hash, collect and
 * convert functions are also called directly, to pin down the values that decide whether a change
 * is seen.
 */
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"

#include <cmath>

namespace
{
// Counts the calls of the two change operations; takes every light (mask 7).
class CountingClient : public GISceneManagerClient
{
public:
    bool ClientHook6() override { return true; }
    void ClientHook7() override {}
    uint32_t GetLightmappingMask() override { return mask; }
    void OnLightsChanged(const GILightRecordList& added, const GILightRecordList& removed, int count) override
    {
        ++lightCalls;
        lastAdded = int(added.size());
        lastRemoved = int(removed.size());
        // The base version still runs, so counting adds to the normal handling and does not
        // replace it.
        GISceneManagerClient::OnLightsChanged(added, removed, count);
    }
    void OnEnvironmentChanged(const Hash128& hash) override
    {
        ++environmentCalls;
        GISceneManagerClient::OnEnvironmentChanged(hash);
    }
    void Frame()
    {
        // Cleared before the passes, so the values describe this frame alone; a pass that reports
        // nothing leaves its counters at 0.
        lightCalls = environmentCalls = 0;
        lastAdded = lastRemoved = 0;
        RunLightPass(*this);
        RunEnvironmentPass(*this);
    }

    uint32_t mask = 7;
    int lightCalls = 0;
    int environmentCalls = 0;
    int lastAdded = 0;
    int lastRemoved = 0;
};

using GISceneClientTest = GISceneTest;
} // namespace

TEST_F(GISceneClientTest, NoLightsAndBlackFlatAmbientStaySilent)
{
    CountingClient client;
    client.Frame();
    EXPECT_EQ(client.lightCalls, 0);
    EXPECT_EQ(client.environmentCalls, 0);
    client.Frame();
    EXPECT_EQ(client.lightCalls + client.environmentCalls, 0);
}

TEST_F(GISceneClientTest, DirectionalLightHashIgnoresPositionButNotRotation)
{
    Light& light = MakeLight(kLightDirectional);
    CountingClient client;
    client.Frame();
    EXPECT_EQ(client.lightCalls, 1);
    EXPECT_EQ(client.lastAdded, 1);

    const Hash128 before = HashLightForGI(light);
    light.GetTransform().SetPosition(Vector3f(5.0f, -3.0f, 2.0f));
    EXPECT_EQ(HashLightForGI(light), before);
    client.Frame();
    // The hash did not move with the position, so the pass finds the same set of lights as before.
    EXPECT_EQ(client.lightCalls, 0);

    light.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
    EXPECT_NE(HashLightForGI(light), before);
    client.Frame();
    // A changed light has no report of its own: its old record is removed and its new one added,
    // both in a single call.
    EXPECT_EQ(client.lightCalls, 1);
    EXPECT_EQ(client.lastAdded, 1);
    EXPECT_EQ(client.lastRemoved, 1);
}

TEST_F(GISceneClientTest, BounceZeroIsCollectedButRefusedAndAreaLightsNeedMaskBit2)
{
    Light& light = MakeLight(kLightPoint);
    light.SetBounceIntensity(0.0f);
    CountingClient client;
    client.Frame();
    EXPECT_EQ(client.lastAdded, 1);
    Enlighten::InputLight record;
    // A light can be in the client's list and still give no usable record, so callers have to look
    // at the return value.
    EXPECT_FALSE(ConvertLightForGI(light, record));
    EXPECT_EQ(record.m_Type, 1); // the type is written before the refusal

    Light& area = MakeLight(kLightArea);
    GILightList lights(kMemTempAlloc);
    // Mask 1 takes neither of the two lights and mask 2 only the area light. With the last
    // argument true, even mask 0 yields both.
    EXPECT_EQ(CollectGILights(lights, 1, false), 0);
    EXPECT_EQ(CollectGILights(lights, 2, false), 1);
    EXPECT_EQ(lights[0], &area);
    EXPECT_FALSE(ConvertLightForGI(area, record));
    // The record still held 1 from the point light, so -1 shows that the refused area light wrote
    // its type as well.
    EXPECT_EQ(record.m_Type, -1);
    lights.clear();
    EXPECT_EQ(CollectGILights(lights, 0, true), 2);
}

TEST_F(GISceneClientTest, AmbientIntensityZeroReportsHashZero)
{
    m_RenderSettings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f));
    CountingClient client;
    client.Frame();
    EXPECT_EQ(client.environmentCalls, 1);
    EXPECT_TRUE(client.GetEnvironmentHash().IsValid());
    m_RenderSettings->SetAmbientIntensity(0.0f);
    client.Frame();
    // Falling from a valid hash to the zero hash counts as a change and is reported once.
    EXPECT_EQ(client.environmentCalls, 1);
    EXPECT_FALSE(client.GetEnvironmentHash().IsValid());
    EXPECT_FALSE(HashEnvironmentForGI().IsValid());

    // Trilight mixes in every colour.
    m_RenderSettings->SetAmbientIntensity(1.0f);
    m_RenderSettings->SetAmbientMode(kAmbientTrilight);
    const Hash128 trilight = HashEnvironmentForGI();
    // Nothing but the ground colour changes between the two hashes, so it alone must account for
    // the difference.
    m_RenderSettings->SetAmbientGroundColor(ColorRGBAf(0.9f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(HashEnvironmentForGI(), trilight);
}

TEST_F(GISceneClientTest, LightsWithEqualInputsAreOneRecord)
{
    Light& first = MakeLight(kLightPoint, "First");
    Light& second = MakeLight(kLightPoint, "Second");
    // The two lights differ in name and object only, and neither goes into the hash.
    EXPECT_EQ(HashLightForGI(first), HashLightForGI(second));
    CountingClient client;
    client.Frame();
    EXPECT_EQ(client.lastAdded, 1);
    EXPECT_EQ(client.GetLights().size(), 1u);

    first.SetEnabled(false);
    client.Frame();
    // The second light still yields the same hash, so the record stays until the last light behind
    // it is gone.
    EXPECT_EQ(client.lightCalls, 0);
    second.SetEnabled(false);
    client.Frame();
    EXPECT_EQ(client.lightCalls, 1);
    EXPECT_EQ(client.lastRemoved, 1);
    EXPECT_EQ(client.lastAdded, 0);
    EXPECT_TRUE(client.GetLights().empty());
}

TEST_F(GISceneClientTest, ConvertLightWritesSpotAnglesAndLinearColour)
{
    Light& spot = MakeLight(kLightSpot);
    spot.SetSpotAngle(30.0f);
    spot.SetColor(ColorRGBAf(1.0f, 0.5f, 0.02f, 0.5f));
    spot.SetIntensity(2.0f);
    spot.SetBounceIntensity(1.0f);
    spot.SetRange(7.0f);
    spot.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Enlighten::InputLight record;
    ASSERT_TRUE(ConvertLightForGI(spot, record));
    EXPECT_EQ(record.m_Type, 0);
    EXPECT_NEAR(record.m_SpotAngle, 0.5235988f, 1e-6f);
    // The inner cone narrows the tangent of the half angle, not the angle: tan(15 degrees) is
    // 0.26795, times 0.71875 is 0.19259, which gives about 0.3805 radians or 21.8 degrees in full.
    EXPECT_NEAR(record.m_SecondSpotAngle, 2.0f * std::atan(0.71875f * std::tan(0.2617994f)), 1e-6f);
    // Intensity multiplies the colour before the conversion to linear: 1.0 * 2 = 2.0 goes into the
    // power. Scaling afterwards would give 2.0.
    EXPECT_NEAR(record.m_Colour[0], 4.594794f, 1e-4f); // 2.0 ^ 2.2
    EXPECT_NEAR(record.m_Colour[1], 1.0f, 1e-6f);       // 1.0 ^ 2.2
    // 0.02 * 2 = 0.04 is still on the straight foot of the sRGB curve, which ends at 0.04045, so
    // it is divided by 12.92.
    EXPECT_NEAR(record.m_Colour[2], 0.04f / 12.92f, 1e-7f);
    EXPECT_FLOAT_EQ(record.m_Colour[3], 1.0f);
    EXPECT_FLOAT_EQ(record.m_Range, 7.0f);
    EXPECT_FLOAT_EQ(record.m_Position[0], 1.0f);
    EXPECT_FLOAT_EQ(record.m_Position[3], 1.0f);
    EXPECT_NEAR(record.m_Direction[2], 1.0f, 1e-6f);
    EXPECT_EQ(record.m_FalloffTable, GetGIFalloffTable());

    Light& point = MakeLight(kLightPoint);
    ASSERT_TRUE(ConvertLightForGI(point, record));
    EXPECT_EQ(record.m_Type, 1);
    // The record is reused from the spot light, so these zeros prove that the point light
    // overwrites the angle and direction left there.
    EXPECT_EQ(record.m_SpotAngle, 0.0f);
    EXPECT_EQ(record.m_Direction[2], 0.0f);
}

TEST_F(GISceneClientTest, RoundedHashesAndTheFalloffTable)
{
    const float a[3] = {1.0f, 2.0f, 3.0f};
    const float b[3] = {1.0001f, 2.0f, 3.0f};
    const float c[3] = {1.002f, 2.0f, 3.0f};
    // A difference of 0.0001 disappears in the rounding, while 0.002 survives it.
    EXPECT_EQ(HashVector3Rounded(a), HashVector3Rounded(b));
    EXPECT_NE(HashVector3Rounded(a), HashVector3Rounded(c));
    EXPECT_FALSE(HashMaterialProperties(nullptr).IsValid());

    const Enlighten::LightFalloffTable* table = GetGIFalloffTable();
    // Both calls return one shared table, which is why records can be compared by its address.
    EXPECT_EQ(table, GetGIFalloffTable());
    EXPECT_EQ(table->m_Words[0], 0u);
    for (int i = 1; i < GIKitFormat::kFalloffSamples; ++i)
        EXPECT_GE(table->m_Samples[i], table->m_Samples[i - 1]);
}
