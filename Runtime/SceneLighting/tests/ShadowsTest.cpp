// Shadows: the keyword and gate rules, the shadow data vector, the caster volume between light and
// view, map sizes, formats and the memory budget, caster keys and passes, the per-camera map cache
// and the screen-space collector's failure path.
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ScreenSpaceShadows.h"
#include "Runtime/SceneLighting/ShadowCasterCulling.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/SceneLighting/ShadowMapCache.h"
#include "Runtime/SceneLighting/ShadowMapRender.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// The capability record as Mesa's OpenGL ES 3 context reports what shadows read.
void ApplyMesaShadowCaps(GraphicsCaps& caps)
{
    // Only these eight fields are overwritten. The rest of the record keeps its values, so a test
    // that depends on a format, a size limit or the video memory sets that field itself.
    caps.npotRenderTextureSupport = 2;
    caps.hasShadowCompareSampling = true;
    caps.hasNativeShadowMap = true;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasCascadedShadowMaps = false;
    caps.pointShadowsInRGBA8 = true;
    caps.softShadowsUnsupported = true;
}

// The recording device as the active one for a test's lifetime.
struct ShadowsDeviceScope
{
    RecordingGfxDevice device;
    // Null when no device was active before the scope.
    GfxDevice* previous = nullptr;
    ShadowsDeviceScope()
    {
        // GetGfxDevice answers a reference, so whether a device exists is asked first. The old
        // device has to be read before SetGfxDevice replaces it.
        previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
    }
    // The old device goes back in the destructor's body, before the device member is destroyed, so
    // the global pointer does not outlive the object it points at. A null previous is put back as
    // null.
    ~ShadowsDeviceScope() { SetGfxDevice(previous); }
    // The log only matters as a difference: a test takes the count before a call and compares it
    // afterwards.
    size_t CallCount() const { return device.GetCallLog().size(); }
};

// The fixture changes the process-wide capability record and the quality levels. The whole record
// is copied before the first change and written back at the end, so tests may alter capabilities
// freely without undoing each change.
class ShadowsTest : public LightCullingTestBase
{
protected:
    void SetUp() override
    {
        LightCullingTestBase::SetUp();
        // The copy has to come before ApplyMesaShadowCaps, otherwise TearDown would restore the
        // altered record.
        m_SavedCaps = GetGraphicsCaps();
        ApplyMesaShadowCaps(GetGraphicsCaps());
        InstallQuality(1, 50.0f);
        SetShadowQuality(1);
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        LightCullingTestBase::TearDown();
    }
    // Every level is written, so the result does not depend on which level is current. The cascade
    // count is written too: a call with one argument puts it back to 1.
    void SetShadowQuality(int shadows, int cascades = 1)
    {
        for (QualitySetting& level : m_Quality->GetLevels())
        {
            level.shadows = shadows;
            level.shadowCascades = cascades;
        }
    }

    GraphicsCaps m_SavedCaps;
};

// Shifts the keyword words so that SHADOWS_OFF lands on bit 0 and keeps eight bits. Only words[0]
// is read, so a shadow keyword outside the first word would go unseen here.
uint32_t ShadowBits(const ShaderKeywordSet& set)
{
    return (set.words[0] >> kShadowKeywordOff) & 0xffu;
}
// The counterpart of ShadowBits for one keyword: kShadowKeywordOff gives 1, the keyword after it
// gives 2. The keyword must not be below kShadowKeywordOff, because a negative shift is undefined.
constexpr uint32_t Bit(int keyword)
{
    return 1u << (keyword - kShadowKeywordOff);
}

// One row of inputs and the bits they must give. The light type, shadow type, screenSpace and soft
// are arguments of SetShadowKeywords, while projection, native and cascadesAllowed reach it
// through the quality levels and the capability record.
struct KeywordCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    // The rows use 0 for a spot light, 1 for a directional light and 2 for a point light.
    int lightType;
    // The rows use 0 for no shadows, 1 for hard and 2 for soft.
    int shadowType;
    bool screenSpace;
    bool soft;
    int projection; // quality shadowProjection
    bool native;
    bool cascadesAllowed;
    uint32_t expected; // bits 5-11, relative to SHADOWS_OFF
};

// Rows are grouped so that neighbours differ in one input. The first two differ only in soft,
// which decides the SOFT bit; the last two differ only in cascadesAllowed, which takes away
// NATIVE. The three SplitSpheresNot and SplitSpheresNeed rows each change one input of the stable
// fit row: the projection, the light type or the shadow type. In the last of them shadow type 0
// still gives DEPTH, and only the split sphere bit is lost.
const KeywordCase kKeywordCases[] = {
    {"SoftNeedsSoftAndTypeTwo", 0, 2, false, true, 0, false, true,
     Bit(kShadowKeywordDepth) | Bit(kShadowKeywordSoft)},
    {"SoftSwitchOffIsHard", 0, 2, false, false, 0, false, true, Bit(kShadowKeywordDepth)},
    {"HardTypeIgnoresSoftSwitch", 0, 1, false, true, 0, false, true, Bit(kShadowKeywordDepth)},
    {"PointIsCubeNeverDepthOrNative", 2, 1, false, false, 0, true, true, Bit(kShadowKeywordCube)},
    {"SpotNativeSampling", 0, 1, false, false, 0, true, true,
     Bit(kShadowKeywordDepth) | Bit(kShadowKeywordNative)},
    {"SplitSpheresDirectionalStableFit", 1, 1, false, false, 1, false, true,
     Bit(kShadowKeywordDepth) | Bit(kShadowKeywordSplitSpheres)},
    {"SplitSpheresNotForCloseFit", 1, 1, false, false, 0, false, true, Bit(kShadowKeywordDepth)},
    {"SplitSpheresNotForSpot", 0, 1, false, false, 1, false, true, Bit(kShadowKeywordDepth)},
    {"SplitSpheresNeedShadows", 1, 0, false, false, 1, false, true, Bit(kShadowKeywordDepth)},
    {"ScreenSpaceNativeWithoutCascades", 1, 1, true, false, 0, true, false,
     Bit(kShadowKeywordScreen) | Bit(kShadowKeywordNative)},
    {"ScreenSpaceNotNativeWithCascades", 1, 1, true, false, 0, true, true, Bit(kShadowKeywordScreen)},
};

class ShadowKeywordTest : public ShadowsTest, public ::testing::WithParamInterface<KeywordCase>
{
};

// Checks two calls on one set. ClearShadowKeywords must drop a SINGLE_CASCADE that was on and
// leave OFF as the sole bit; SetShadowKeywords must then replace OFF by the row's bits, since no
// expected value contains OFF.
TEST_P(ShadowKeywordTest, SetsTheLightsBits)
{
    const KeywordCase& c = GetParam();
    for (QualitySetting& level : m_Quality->GetLevels())
        level.shadowProjection = c.projection;
    // Overrides what SetUp stored, so the row alone decides the two capabilities.
    GetGraphicsCaps().hasNativeShadowMap = c.native;
    GetGraphicsCaps().hasCascadedShadowMaps = c.cascadesAllowed;
    ShaderKeywordSet set;
    set.Enable(kShadowKeywordSingleCascade);
    ClearShadowKeywords(set);
    EXPECT_EQ(ShadowBits(set), Bit(kShadowKeywordOff));
    // Enabled again because the clear has just removed it. Without this line the last check could
    // not tell whether SetShadowKeywords leaves the bit alone.
    set.Enable(kShadowKeywordSingleCascade);
    SetShadowKeywords(set, c.lightType, c.shadowType, c.screenSpace, c.soft);
    // SHADOWS_SINGLE_CASCADE is the cascade set-up's, untouched here.
    EXPECT_EQ(ShadowBits(set), c.expected | Bit(kShadowKeywordSingleCascade));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowKeywordTest, ::testing::ValuesIn(kKeywordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadowsTest, SingleCascadeKeywordFollowsTheCascadeCount)
{
    ShadowsDeviceScope device;
    // Four matrices are filled whatever the cascade count, so the array has a slot for the largest
    // layout.
    Matrix4x4f matrices[4];
    for (Matrix4x4f& m : matrices)
        m.SetIdentity();
    for (int count : {1, 2, 4})
    {
        ShadowCullData data;
        data.shadowCascadeCount = count;
        // A fresh set for each count. If one were shared, the keyword enabled for count 1 would
        // still be on for 2 and 4 unless the call itself disabled it.
        ShaderKeywordSet set;
        SetShadowShaderParams(matrices, data, set);
        EXPECT_EQ(set.IsEnabled(kShadowKeywordSingleCascade), count == 1) << count;
    }
}

// The steps build on each other: the capability record blocks soft shadows first, then the quality
// settings take away the directional light's shadows, then everyone's.
TEST_F(ShadowsTest, GatesWithMesaCaps)
{
    EXPECT_TRUE(ShadowsSupportedForLightType(1));
    EXPECT_TRUE(ShadowsSupportedForLightType(0));
    EXPECT_FALSE(SoftShadowsEnabled());
    // Quality 2 is the level that would allow soft shadows. softShadowsUnsupported is still set
    // from SetUp and wins.
    SetShadowQuality(2);
    EXPECT_FALSE(SoftShadowsEnabled()) << "the OpenGL ES devices have no soft shadows";
    // SetUp passes 50 as the second argument. At 0 the directional light loses its shadows while
    // the point light keeps them, so that limit applies to light type 1 and not to type 2.
    InstallQuality(1, 0.0f);
    EXPECT_FALSE(ShadowsSupportedForLightType(1));
    EXPECT_TRUE(ShadowsSupportedForLightType(2));
    // Quality 0 is stronger than the previous step: it takes the point light's shadows as well.
    SetShadowQuality(0);
    EXPECT_FALSE(ShadowsSupportedForLightType(2));
}

// The build's switches: no shadows at all without "hasShadows", point and spot lights without
// "hasLocalLightShadows" (the sun keeps its), soft shadows only with both shadow switches.
struct BuildShadowCase
{
    const char* name;
    bool hasShadows, hasSoftShadows, hasLocalLightShadows;
    // The expected answers of ShadowsSupportedForLightType for the types 1, 0 and 2 in this order,
    // then of SoftShadowsEnabled.
    bool directional, spot, point, soft;
};

// Puts a BuildSettings object of its own into the manager slot for each test, since the gates read
// the build's switches from there.
class BuildShadowSwitchTest : public ShadowsTest, public ::testing::WithParamInterface<BuildShadowCase>
{
protected:
    void SetUp() override
    {
        ShadowsTest::SetUp();
        m_Build = static_cast<BuildSettings*>(ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Build, nullptr);
        m_Build->Reset();
        // Has to be read before the slot is overwritten in the next line.
        m_PreviousBuild = ManagerPtrByIndex(kManagerIndexBuildSettings);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Build);
    }
    void TearDown() override
    {
        // The slot gets its old pointer back before m_Build is destroyed, so it does not point at
        // a dead object in between.
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuild);
        if (m_Build != nullptr)
            DestroySingleObject(m_Build);
        ShadowsTest::TearDown();
    }

    BuildSettings* m_Build = nullptr;
    Object* m_PreviousBuild = nullptr;
};

// Sets the three switches from the row and asks all four gates. In the NoShadows row the other two
// switches are on and still every answer is false, so hasShadows overrules them.
TEST_P(BuildShadowSwitchTest, GateTheLightTypesAndSoftShadows)
{
    const BuildShadowCase& c = GetParam();
    m_Build->hasShadows = c.hasShadows;
    m_Build->hasSoftShadows = c.hasSoftShadows;
    m_Build->hasLocalLightShadows = c.hasLocalLightShadows;
    // A device and quality that allow soft shadows, so that only the build decides.
    GetGraphicsCaps().softShadowsUnsupported = false;
    // Quality 2 is needed along with the capability: at the 1 from SetUp soft shadows could be off
    // for a reason other than the build.
    SetShadowQuality(2);
    EXPECT_EQ(ShadowsSupportedForLightType(1), c.directional);
    EXPECT_EQ(ShadowsSupportedForLightType(0), c.spot);
    EXPECT_EQ(ShadowsSupportedForLightType(2), c.point);
    EXPECT_EQ(SoftShadowsEnabled(), c.soft);
}

// After the row with everything on, each row turns off a single switch, so a wrong answer points
// at that switch. Turning off the local light switch leaves the directional light and soft shadows
// on.
INSTANTIATE_TEST_SUITE_P(Switches, BuildShadowSwitchTest,
                         ::testing::Values(BuildShadowCase{"AllOn", true, true, true, true, true, true, true},
                                           BuildShadowCase{"NoShadows", false, true, true, false, false, false, false},
                                           BuildShadowCase{"NoSoftShadows", true, false, true, true, true, true, false},
                                           BuildShadowCase{"NoLocalLightShadows", true, true, false, true, false, false,
                                                           true}),
                         [](const ::testing::TestParamInfo<BuildShadowCase>& info) { return std::string(info.param.name); });

// Checks the four packed numbers, first with a distance of 50 and then with 0, where the divisions
// degenerate.
TEST_F(ShadowsTest, ShadowProjectionParams)
{
    TestLightingCamera camera;
    camera.farClip = 100.0f;
    camera.Refresh();
    float p[4];
    ComputeShadowProjectionParams(camera, 0.8f, 50.0f, 50.0f, p);
    // 1 - 0.8 is not exactly 0.2 in floats, so this one is compared with a tolerance.
    EXPECT_NEAR(p[0], 0.2f, 1e-6f);
    // The far clip over the distance: 100 / 50 = 2.
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    // p[2] and p[3] are the scale and offset of a linear fade. At depth 40 it gives 40 * 0.1 - 4 =
    // 0 and at depth 50 it gives 5 - 4 = 1, so the fade covers the last fifth of the shadow
    // distance.
    EXPECT_FLOAT_EQ(p[2], 0.1f);
    EXPECT_FLOAT_EQ(p[3], -4.0f);
    ComputeShadowProjectionParams(camera, 0.8f, 50.0f, 0.0f, p);
    EXPECT_NEAR(p[0], 0.2f, 1e-6f);
    // 100 / 0 is expected to stay an infinity instead of being clamped.
    EXPECT_EQ(p[1], std::numeric_limits<float>::infinity());
    // With scale 0 and offset 1 the fade is 1 at every depth, so a zero distance means fully faded
    // everywhere and no NaN enters the ramp.
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_EQ(p[3], 1.0f);
}

// The camera frame of the caster plane tests: the shadow cull data of a camera at the origin
// looking along +z (near 0.3, far 100, shadow distance 15).
struct CasterFrame
{
    TestLightingCamera camera;
    ShadowCullData data;
    SceneCullingParameters parameters;
    CasterFrame()
    {
        // The camera is refreshed before the next call reads it.
        camera.Refresh();
        SetupShadowCullData(camera, camera.position, nullptr, -1, parameters, data);
    }
    // lightVector is the direction of travel for a directional light and the world position for a
    // point light. out must have room for kMaxShadowCasterPlanes entries; count receives how many
    // of them are valid.
    void Planes(int lightType, const Vector3f& lightVector, Plane out[kMaxShadowCasterPlanes],
                int& count) const
    {
        const bool excluded[6] = {false, false, false, false, false, false};
        // No plane is excluded, and the slice ends at the shadow distance as a fraction of the far
        // plane: 15 / 100 = 0.15.
        CalculateShadowCasterCullPlanes(false, data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f,
                                        data.shadowDistance / data.projectionFar, lightType, lightVector, out,
                                        count, excluded);
    }
};

// Covers a light so close to a frustum plane that its side is uncertain. The near plane must still
// be used, but must not be paired with its neighbours into edge planes, which would raise the
// count above 6.
TEST_F(ShadowsTest, PointLightOnAPlaneUsesItWithoutPairingIt)
{
    CasterFrame frame;
    // 0.005 in front of the near plane: inside the other five, on the near one.
    const Vector3f onNear = frame.data.eyePos + Vector3f(0.0f, 0.0f, frame.camera.nearClip + 0.005f);
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
    frame.Planes(kLightPoint, onNear, planes, count);
    // All six face the light; the near plane is not valid for edges and no other pair differs.
    EXPECT_EQ(count, 6);
    // Planes 0 to 5 are the frustum's own, with the near plane at index 4. The light is 0.005 in
    // front of it and the plane has not moved. The tolerance is fifty times smaller, so a plane
    // shifted onto the light would fail.
    EXPECT_NEAR(planes[4].GetDistanceToPoint(onNear), 0.005f, 1e-4f);
    // Behind the near plane by 0.005: still added, moved through the light, and never paired.
    const Vector3f behind = frame.data.eyePos + Vector3f(0.0f, 0.0f, frame.camera.nearClip - 0.005f);
    // The same array and count are passed again; the call must start over and not append to the
    // six planes already there.
    frame.Planes(kLightPoint, behind, planes, count);
    EXPECT_EQ(count, 6);
    // An unmoved plane would answer -0.005 here. Zero shows that it was pushed back to pass
    // through the light.
    EXPECT_NEAR(planes[4].GetDistanceToPoint(behind), 0.0f, 1e-4f);
}

// Throws many light directions and positions at the plane builder. The bound matters because
// callers hand over arrays of exactly kMaxShadowCasterPlanes entries, so one plane more would be
// written past the end.
TEST_F(ShadowsTest, AtMostTenCasterPlanes)
{
    CasterFrame frame;
    // A fixed seed gives the same lights on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        Plane planes[kMaxShadowCasterPlanes];
        int count = -1;
        const Vector3f direction = NormalizeSafe(Vector3f(unit(random), unit(random), unit(random)));
        frame.Planes(kLightDirectional, direction, planes, count);
        EXPECT_LE(count, kMaxShadowCasterPlanes);
        // Here the vector is a position, 40 units from the origin and so farther out than the
        // shadow distance of 15.
        frame.Planes(kLightPoint, direction * 40.0f, planes, count);
        EXPECT_LE(count, kMaxShadowCasterPlanes);
    }
}

// Every box whose sweep toward the light (a directional light's opposite direction) meets the
// shadowed view slice must survive the caster planes.
TEST_F(ShadowsTest, CasterPlanesKeepEveryBoxWhoseShadowReachesTheSlice)
{
    CasterFrame frame;
    std::mt19937 random(11);
    // Box centres range over -30 to 30 sideways and, with the 15 added below, over -15 to 45 in
    // depth. Boxes therefore lie in, beside, behind and beyond the slice.
    std::uniform_real_distribution<float> coord(-30.0f, 30.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int checked = 0;
    for (int light = 0; light < 8; ++light)
    {
        // The y part is -1 before normalising, so the vector is never zero and each light travels
        // downwards. With x and z at their extremes the y part is still about -0.58.
        const Vector3f direction = NormalizeSafe(Vector3f(unit(random), -1.0f, unit(random)));
        Plane planes[kMaxShadowCasterPlanes];
        int count = 0;
        frame.Planes(kLightDirectional, direction, planes, count);
        for (int i = 0; i < 400; ++i)
        {
            const AABB box(Vector3f(coord(random), coord(random), coord(random) + 15.0f),
                           Vector3f(size(random), size(random), size(random)));
            // The sweep along the light's travel, sampled: a corner or the centre of the moved box lies
            // inside the slice (the box test alone passes some boxes beside the frustum's edges).
            Vector3f points[9];
            // GetCorners fills the entries 0 to 7; the centre takes the ninth.
            MinMaxAABB(box).GetCorners(points);
            points[8] = box.GetCenter();
            bool reaches = false;
            // Steps of 0.25 up to 120 units, stopping at the first hit. A point that slips through
            // a corner of the slice between two samples only leaves its box unchecked; it cannot
            // cause a false failure.
            for (float t = 0.0f; t <= 120.0f && !reaches; t += 0.25f)
                for (const Vector3f& point : points)
                {
                    bool inside = true;
                    // A point on a plane counts as inside; the plane normals face into the slice.
                    for (const Plane& plane : frame.data.shadowCullPlanes)
                        inside = inside && plane.GetDistanceToPoint(point + direction * t) >= 0.0f;
                    reaches = reaches || inside;
                }
            // Only one direction is demanded. A box that is kept although its shadow misses the
            // slice costs drawing time, whereas a dropped one would leave a hole in the shadows,
            // so the unreached boxes are not judged.
            if (!reaches)
                continue;
            ++checked;
            EXPECT_TRUE(IntersectAABBPlaneCount(box, planes, count)) << light << " " << i;
        }
    }
    // Guards against an empty test: of the 3200 boxes more than 100 must really have been
    // compared.
    EXPECT_GT(checked, 100);
}

struct SizeCase
{
    const char* name;
    int lightType;
    // The resolution level, 3 being the full one. The function wants a shift, so the test passes 3
    // - level: level 3 gives shift 0 and level 0 gives shift 3.
    int level;
    float videoMB;
    int expected;
};

// The view is 512 by 512 in each row and the light's rectangle a twentieth of it, 25.6 pixels. The
// directional rows show the shift: 2048 at level 3, and 2048 >> 3 = 256 at level 0. More memory
// raises only the upper limit, so the directional size stays 2048 at this view size.
const SizeCase kSizeCases[] = {
    {"SpotSmallRectAtLevelZeroIsTheMinimum", kLightSpot, 0, 256.0f, 16},
    {"DirectionalFullLevel", kLightDirectional, 3, 256.0f, 2048},
    {"DirectionalLevelZero", kLightDirectional, 0, 256.0f, 256},
    {"DirectionalLargeMemoryDoublesTheMaximum", kLightDirectional, 3, 480.0f, 2048},
    {"SpotLargeMemory", kLightSpot, 3, 480.0f, 64},
    {"PointLevelZero", kLightPoint, 0, 256.0f, 16},
};

class ShadowMapSizeTest : public ShadowsTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(ShadowMapSizeTest, Size)
{
    const SizeCase& c = GetParam();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.videoMemoryMB = c.videoMB;
    // Device limits well above every expected size, so that they take no part in the result.
    caps.maxRenderTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    EXPECT_EQ(CalculateShadowMapSize(c.lightType, 3 - c.level, 512.0f, 512.0f, 0.05f, 0.05f), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowMapSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses a 4096 view fully covered by the light, which is large enough that the per-type maximum
// decides the size.
TEST_F(ShadowsTest, LargeMemoryDoublesTheMaxima)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = caps.maxCubeMapSize = 16384;
    for (float mb : {256.0f, 480.0f})
    {
        caps.videoMemoryMB = mb;
        // 480 MB itself already counts as large memory.
        const int scale = mb >= 480.0f ? 2 : 1;
        EXPECT_EQ(CalculateShadowMapSize(kLightSpot, 0, 4096.0f, 4096.0f, 1.0f, 1.0f), 1024 * scale);
        EXPECT_EQ(CalculateShadowMapSize(kLightDirectional, 0, 4096.0f, 4096.0f, 1.0f, 1.0f), 2048 * scale);
        EXPECT_EQ(CalculateShadowMapSize(kLightPoint, 0, 4096.0f, 4096.0f, 1.0f, 1.0f), 512 * scale);
    }
    // The loop leaves videoMemoryMB at 480, so the directional maximum is 4096 at this point. The
    // device's texture limit is applied on top and brings it down to 1024.
    caps.maxRenderTextureSize = 1024;
    EXPECT_EQ(CalculateShadowMapSize(kLightDirectional, 0, 4096.0f, 4096.0f, 1.0f, 1.0f), 1024);
}

TEST_F(ShadowsTest, MemoryBudgetHalvesANativeMapOnce)
{
    // 16 MB: int(16384 × 0.3) = 4915 KB; a 2048 Shadowmap with a 2-byte depth is 8192 KB.
    int width = 2048, height = 2048;
    EXPECT_TRUE(
        FitShadowMapToMemoryBudget(width, height, kRTFormatShadowmap, false, int(16.0f * 1024 * 0.3f)));
    // Halving both sides quarters the size: 8192 KB becomes 2048 KB, which is below 4915 KB, so
    // one step is enough and the map is not made smaller than needed.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    width = 8;
    height = 8;
    // Nothing fits in a budget of 0, so the call has to give up with false and not go on halving.
    EXPECT_FALSE(FitShadowMapToMemoryBudget(width, height, kRTFormatShadowmap, false, 0));
}

// The steps remove one capability after another, and each relies on what the earlier ones left in
// the record.
TEST_F(ShadowsTest, Formats)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    int format = -1;
    EXPECT_TRUE(ChooseShadowMapFormat(kLightDirectional, format));
    EXPECT_EQ(format, kRTFormatShadowmap);
    // Without native shadow maps the choice falls back to a plain depth texture.
    caps.hasNativeShadowMap = false;
    EXPECT_TRUE(ChooseShadowMapFormat(kLightSpot, format));
    EXPECT_EQ(format, kRTFormatDepth);
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    // Point maps do not use the depth formats. The RGBA8 format is taken because
    // pointShadowsInRGBA8 is still on from SetUp.
    EXPECT_TRUE(ChooseShadowMapFormat(kLightPoint, format));
    EXPECT_EQ(format, kRTFormatARGB32);
    caps.pointShadowsInRGBA8 = false;
    for (int f : {int(kRTFormatRFloat), int(kRTFormatRGFloat), int(kRTFormatRHalf)})
        caps.supportsRenderTextureFormat[f] = false;
    EXPECT_FALSE(ChooseShadowMapFormat(kLightPoint, format)) << "no float target and no RGBA8: no point map";
    // Half floats are now the only float target left, so the search has to reach the last
    // candidate.
    caps.supportsRenderTextureFormat[kRTFormatRHalf] = true;
    EXPECT_TRUE(ChooseShadowMapFormat(kLightPoint, format));
    EXPECT_EQ(format, kRTFormatRHalf);
}

TEST_F(ShadowsTest, SplitDistances)
{
    for (QualitySetting& level : m_Quality->GetLevels())
    {
        level.shadowCascade2Split = 0.25f;
        level.shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.5f);
    }
    // Four cascades have five borders, the near and far ends included, so both arrays need five
    // entries.
    float d[5], f[5];
    CalculateShadowSplitDistances(1.0f, 41.0f, 2, d, f);
    // The range is 41 - 1 = 40, and the split at 0.25 of it lies at 1 + 10 = 11. The last border
    // is the far end itself.
    EXPECT_FLOAT_EQ(d[1], 11.0f);
    EXPECT_FLOAT_EQ(d[2], 41.0f);
    CalculateShadowSplitDistances(1.0f, 41.0f, 4, d, f);
    // The third split is 0.5, so the border is 1 + 0.5 * 40 = 21.
    EXPECT_FLOAT_EQ(d[3], 21.0f);
    // The second array holds the borders as fractions, which end at 1.
    EXPECT_FLOAT_EQ(f[4], 1.0f);
}

struct FadeCase
{
    float current;
    float next;
    bool starts;
};

TEST(ShadowCasterPassTest, LODFadeStartsAPass)
{
    const FadeCase cases[] = {{0.49f, 0.51f, true},  {0.50f, 0.52f, false}, {0.0f, 0.1f, true},
                              {-0.2f, -0.2f, false}, {-0.2f, -0.3f, true},  {0.3f, -0.3f, true},
                              {0.0f, 0.0f, false}};
    for (const FadeCase& c : cases)
        EXPECT_EQ(ShadowLODFadeStartsPass(c.current, c.next), c.starts) << c.current << " -> " << c.next;
}

class ShadowCasterKeyTest : public ObjectLightsTestBase
{
};

// With the identity as world-to-clip a centre's z is its depth. Depths from 0 to 1 are spread over
// 14 bits: 0.5 gives 0.5 * 16383 = 8191 after truncation, 2 is limited to 16383 and -1 to 0.
TEST_F(ShadowCasterKeyTest, TwoSidedLastAndFarCentresKeyTheMaximum)
{
    Material* material = MakeOpaqueMaterial(nullptr, 2000);
    ShadowCullData data;
    data.worldToClip.SetIdentity();
    struct Caster
    {
        Vector3f center;
        uint8_t castShadows;
    };
    // A castShadows of 2 marks a two-sided caster, 1 an ordinary one. The three depths are one
    // inside the clip range, one beyond it and one before it.
    const Caster casters[] = {{{0.0f, 0.0f, 0.5f}, 2}, {{0.0f, 0.0f, 2.0f}, 1}, {{0.0f, 0.0f, -1.0f}, 1}};
    std::vector<VisibleNode> nodes;
    // The records keep pointers into sceneNodes and bounds, so both have their full size from the
    // start. Growing them in the loop would move the elements and leave the pointers dangling.
    std::vector<SceneNode> sceneNodes(3);
    std::vector<AABB> bounds(3);
    dynamic_array<ShadowCasterRecord> records(kMemTempAlloc);
    dynamic_array<ShadowCasterPassRecord> passes(kMemTempAlloc);
    for (size_t i = 0; i < 3; ++i)
    {
        nodes.push_back(MakeNode(casters[i].center, Vector3f(0.5f, 0.5f, 0.5f)));
        LastRenderer().SetCastShadows(casters[i].castShadows);
        sceneNodes[i].renderer = &LastRenderer();
        bounds[i] = nodes.back().worldAABB;
        passes.push_back(ShadowCasterPassRecord{0, 0, material->GetShader(), material});
        // Each record owns the half-open pass range from i to i + 1. The cascade mask is 1,
        // cascade 0 alone, for the first two casters and 2, cascade 1 alone, for the third.
        records.push_back(ShadowCasterRecord{&sceneNodes[i], &bounds[i], int32_t(i), int32_t(i + 1),
                                             i == 2 ? 2u : 1u, 0.0f});
    }
    ShadowDrawKey keys[3];
    // Cascade 0: the third caster's mask lacks the bit.
    ASSERT_EQ(BuildShadowDrawKeys(0, records, passes, data, keys), 2);
    EXPECT_EQ(keys[0].casterIndex, 1u);
    EXPECT_EQ(keys[0].depthAndMesh & 0x3fffu, 0x3fffu) << "a centre beyond the far plane keys 16383";
    EXPECT_EQ(keys[1].casterIndex, 0u) << "two-sided casters sort last";
    EXPECT_EQ(keys[1].depthAndMesh & 0x3fffu, 8191u);
    // The top bit of the material word marks the two-sided caster.
    EXPECT_NE(keys[1].materialWord & 0x80000000u, 0u);
    // The key array is used again from its start; only the third caster has bit 1 set.
    ASSERT_EQ(BuildShadowDrawKeys(1, records, passes, data, keys), 1);
    EXPECT_EQ(keys[0].depthAndMesh & 0x3fffu, 0u) << "a centre before the near plane clamps to 0";
}

// Follows who owns the two pooled maps through repeated inserts for one light. Insert takes over
// the map it is given: it either stores it, to be released by Clear, or gives it straight back to
// the pool.
TEST_F(ShadowsTest, CacheKeepsTheFirstEntryAndReleasesTheDroppedMap)
{
    ShadowsDeviceScope device;
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = true;
    TempBufferPool& pool = GetTempBufferPool();
    // The pool is shared, so all counts are taken relative to this one.
    const int takenBefore = pool.GetTakenCount();
    RenderTexture* first = pool.GetTempBuffer(64, 64, 1, kRTFormatDepth, 0, 1, 1);
    RenderTexture* second = pool.GetTempBuffer(32, 32, 1, kRTFormatDepth, 0, 1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ShadowMapCache* cache = ShadowMapCache::Create();
    ShadowCullData data;
    data.shadowCascadeCount = 2;
    Matrix4x4f matrices[4];
    for (Matrix4x4f& m : matrices)
        m.SetIdentity();
    Light* light = MakeDirectionalLight(1.0f);
    cache->Insert(data, light->GetInstanceID(), first, matrices);
    // The same map under the same key must be recognised. Treating it as a rejected duplicate
    // would return a map to the pool that the cache still hands out.
    cache->Insert(data, light->GetInstanceID(), first, matrices);
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 2) << "the cached map itself is not released";
    data.shadowCascadeCount = 4;
    // The light already has an entry, so the second map is refused and released, and the new
    // cascade count of 4 is ignored along with it.
    cache->Insert(data, light->GetInstanceID(), second, matrices);
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 1) << "the dropped map goes back to the pool";
    ASSERT_NE(cache->Find(light), nullptr);
    EXPECT_EQ(cache->Find(light)->shadowMap, first);
    EXPECT_EQ(cache->Find(light)->cascadeCount, 2);
    // Key 0 is not in the cache yet, so this lookup is a plain miss. The same call succeeds after
    // the next insert.
    EXPECT_EQ(cache->Find(nullptr), nullptr);
    // An entry may hold no map at all. Clear has to skip it, as the count of taken maps after the
    // clear shows.
    cache->Insert(data, 0, nullptr, matrices);
    ASSERT_NE(cache->Find(nullptr), nullptr) << "a null light looks up key 0";
    EXPECT_EQ(cache->GetEntryCount(), 2u);
    cache->Clear();
    EXPECT_EQ(cache->GetEntryCount(), 0u);
    EXPECT_EQ(pool.GetTakenCount(), takenBefore) << "the map is released once, by the clear";
    ShadowMapCache::Destroy(cache);
    // The pool is emptied while the recording device is still active; the device scope was
    // declared first and therefore ends last.
    pool.DestroyAll();
}

// The collector owns the map from the moment of the call, even when it fails. The caller gets
// null, must not release the map itself, and finds the receivers switched to SHADOWS_OFF so that
// they do not sample a missing map.
TEST_F(ShadowsTest, CollectionWithoutATargetDrawsNothingAndReleasesTheMap)
{
    ShadowsDeviceScope device;
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = true;
    TempBufferPool& pool = GetTempBufferPool();
    const int takenBefore = pool.GetTakenCount();
    RenderTexture* map = pool.GetTempBuffer(64, 64, 1, kRTFormatDepth, 0, 1, 1);
    ASSERT_NE(map, nullptr);
    GlobalShaderState& state = GetGlobalShaderState();
    // Puts DEPTH into the global state, so the check below shows that the failure really switched
    // it off.
    SetShadowKeywords(state.keywords.keywords, kLightDirectional, 1, false, false);
    TestLightingCamera camera;
    // Counted after the map has been made, so that the calls for its creation are not part of the
    // comparison.
    const size_t callsBefore = device.CallCount();
    // No collector shader is loaded here, so no screen-space map can be drawn.
    EXPECT_EQ(ScreenSpaceShadowCollect(camera, map, 1, state), nullptr);
    EXPECT_EQ(ShadowBits(state.keywords.keywords), Bit(kShadowKeywordOff));
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);
    EXPECT_EQ(device.CallCount(), callsBefore) << "nothing is drawn over the frame";
    ClearShadowKeywords(state.keywords.keywords);
    // ClearShadowKeywords leaves SHADOWS_OFF on. It is disabled by hand because this state is
    // global and would carry the keyword into later tests.
    state.keywords.keywords.Disable(kShadowKeywordOff);
    pool.DestroyAll();
}

// Only the second row expects sub-shader 1. Each other row differs from it in one input, the
// shadow type, the filter index, the shader level or the device's soft shadow support, and falls
// back to 0.
TEST_F(ShadowsTest, CollectorSubShaderChoice)
{
    const struct
    {
        int shadowType;
        int pcfIndex;
        int shaderLevel;
        bool softCaps;
        int expected;
    } cases[] = {{1, 1, 30, true, 0}, {2, 1, 30, true, 1},  {2, 1, 25, true, 0},
                 {2, 0, 30, true, 0}, {2, -1, 30, true, 0}, {2, 1, 30, false, 0}};
    // The quality must allow soft shadows too; at 1 the second row could not get its sub-shader.
    SetShadowQuality(2);
    for (const auto& c : cases)
    {
        GetGraphicsCaps().shaderLevel = c.shaderLevel;
        GetGraphicsCaps().softShadowsUnsupported = !c.softCaps;
        EXPECT_EQ(ChooseShadowCollectorSubShader(c.shadowType, c.pcfIndex), c.expected)
            << c.shadowType << " " << c.pcfIndex << " " << c.shaderLevel;
    }
}
// What RenderShadowCasters left on the device at each pass set-up and each draw, in order.
struct CasterDrawEvent
{
    bool draw; // false: a pass was applied
    // Null for a pass event.
    const BaseRenderer* renderer;
    Vector4f casterBias; // the built-in "orvex_LightShadowBias" slot
    float depthBias;
    float slopeBias;
    // -1 when no mode is forced, 0 when culling is switched off.
    int forcedCull;
    float lodFade; // the built-in "orvex_LODFade" slot's x
};

// The shadow caster pass is applied between Material's set-pass count and the pass's own set-up, so
// the count call shows the state the pass reads.
class CasterProbeDevice : public RecordingGfxDevice
{
public:
    // The base call keeps the device's statistics right. The snapshot is then taken at this very
    // moment, before the caster's draw can change the state.
    void AddSetPassCallStat() override
    {
        RecordingGfxDevice::AddSetPassCallStat();
        events.push_back(Snapshot(false, nullptr));
    }
    // Copies the values out of the device. Later changes to the slots or the bias therefore leave
    // the recorded events as they were.
    CasterDrawEvent Snapshot(bool draw, const BaseRenderer* renderer)
    {
        return CasterDrawEvent{draw,
                               renderer,
                               GetBuiltinParamValues().GetVector(48),
                               GetGlobalDepthBias(),
                               GetGlobalSlopeDepthBias(),
                               GetForcedCullMode(),
                               GetBuiltinParamValues().GetVector(kShaderVecLODFade).x};
    }
    std::vector<CasterDrawEvent> events;
};

// A renderer that records a snapshot in place of drawing. Its draw events land in the same list as
// the device's pass events, which is what makes their order checkable.
class CasterProbeRenderer : public BaseRenderer
{
public:
    CasterProbeRenderer(RendererType type, CasterProbeDevice& device) : BaseRenderer(type), m_Device(device)
    {
    }
    void Render(int, const VertexChannelBindings&) override
    {
        m_Device.events.push_back(m_Device.Snapshot(true, this));
    }
    int GetLayer() const override { return 0; }
    // Without a material it reports none. The draw tests leave it null and put the material into
    // the pass records; the whole-map tests set it, since there the passes are collected from the
    // renderer.
    int GetMaterialCount() const override { return material != nullptr ? 1 : 0; }
    PPtr<Material> GetMaterial(int) const override
    {
        return PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    }
    // Left empty so that the transform info written by Place stays as it is.
    void UpdateTransformInfo() override {}
    // A box of half size `extents` at `center`, no rotation or scale; answers its world bounds.
    AABB Place(const Vector3f& center, const Vector3f& extents)
    {
        m_TransformInfo.worldMatrix.SetTranslate(center);
        // The local box sits at the origin and the matrix carries the offset, so both descriptions
        // give the same world box. The spot light's test needs the local box and the matrix to
        // agree with the bounds.
        m_TransformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), extents);
        m_TransformInfo.worldAABB = AABB(center, extents);
        m_TransformInfo.transformType = 0;
        return m_TransformInfo.worldAABB;
    }

    Material* material = nullptr;

private:
    // The device must outlive the renderer, so the fixtures declare it first.
    CasterProbeDevice& m_Device;
};

// Feeds hand-made caster and pass records to RenderShadowCasters and reads the recorded events
// afterwards.
class ShadowCasterDrawTest : public ObjectLightsTestBase
{
protected:
    void SetUp() override
    {
        ObjectLightsTestBase::SetUp();
        // The base restores the device it found when it tears down.
        SetGfxDevice(&m_Probe);
        m_Data.worldToClip.SetIdentity();
    }
    // A caster whose bounds centre is at depth z under the identity world-to-clip.
    void AddCaster(RendererType type, uint8_t castShadows, float z, float lodFade, Material* material,
                   uint32_t cascadeMask = 1)
    {
        // Renderers, nodes and boxes are allocated one by one because the records keep raw
        // pointers to them. The vectors can grow with further casters without moving the objects.
        m_Renderers.push_back(std::make_unique<CasterProbeRenderer>(type, m_Probe));
        m_Renderers.back()->SetCastShadows(castShadows);
        m_Nodes.push_back(std::make_unique<SceneNode>());
        m_Nodes.back()->renderer = m_Renderers.back().get();
        m_Bounds.push_back(std::make_unique<AABB>(Vector3f(0.0f, 0.0f, z), Vector3f(0.1f, 0.1f, 0.1f)));
        // Each caster gets a pass record of its own at the end of the list, so its range is from
        // pass to pass + 1 even if several casters share a material.
        const int32_t pass = int32_t(m_Passes.size());
        m_Passes.push_back(ShadowCasterPassRecord{0, 0, material->GetShader(), material});
        m_Casters.push_back(ShadowCasterRecord{m_Nodes.back().get(), m_Bounds.back().get(), pass, pass + 1,
                                               cascadeMask, lodFade});
    }
    // Empties what the next Render reads and the recorded events. The renderers, nodes and boxes
    // stay alive until the test ends, so an index into m_Renderers keeps its meaning.
    void Clear()
    {
        m_Casters.clear();
        m_Passes.clear();
        m_Probe.events.clear();
    }
    void Render() { RenderShadowCasters(0, m_Casters, m_Passes, m_Data, m_PassContext); }
    int PassCount() const
    {
        return int(std::count_if(m_Probe.events.begin(), m_Probe.events.end(),
                                 [](const CasterDrawEvent& e) { return !e.draw; }));
    }

    CasterProbeDevice m_Probe;
    ShadowCullData m_Data;
    GlobalShaderState m_PassContext;
    std::vector<std::unique_ptr<CasterProbeRenderer>> m_Renderers;
    std::vector<std::unique_ptr<SceneNode>> m_Nodes;
    std::vector<std::unique_ptr<AABB>> m_Bounds;
    dynamic_array<ShadowCasterRecord> m_Casters{kMemTempAlloc};
    dynamic_array<ShadowCasterPassRecord> m_Passes{kMemTempAlloc};
};

TEST_F(ShadowCasterDrawTest, BiasCullingOrderAndCountAroundTheDraws)
{
    Material* mesh = MakeOpaqueMaterial("ShadowCaster", 2000);
    Material* line = MakeOpaqueMaterial("ShadowCaster", 2001);
    // As the nearest caster it shows whether the two-sided rule or the depth has the last word in
    // the order.
    AddCaster(kRendererMesh, 2, 0.2f, 0.0f, mesh); // two-sided, nearest
    AddCaster(kRendererMesh, 1, 0.6f, 0.0f, mesh);
    AddCaster(kRendererLine, 1, 0.4f, 0.0f, line);
    AddCaster(kRendererMesh, 1, 0.3f, 0.0f, mesh, 2); // another cascade's
    const CasterProbeRenderer* twoSided = m_Renderers[0].get();
    const CasterProbeRenderer* lineRenderer = m_Renderers[2].get();
    const Vector4f lightBias(0.05f, 1.0f, 0.4f, 0.0f);
    // The bias has to be in its slot before the call. Its z part is the normal bias, which line
    // renderers must not get.
    m_Probe.GetBuiltinParamValues().GetVector(48) = lightBias;
    const int castersBefore = m_Probe.GetFrameStats().m_ShadowCasters;

    Render();

    // The fourth caster's mask is 2, which lacks the bit of cascade 0, so three of the four are
    // counted.
    EXPECT_EQ(m_Probe.GetFrameStats().m_ShadowCasters, castersBefore + 3) << "one key per caster pass";
    std::vector<const BaseRenderer*> drawn;
    const CasterDrawEvent* lastPass = nullptr;
    // Walks the events in order and compares each draw with the latest pass event before it,
    // because several draws may share one pass. The pointer stays valid since nothing is added to
    // the list here.
    for (const CasterDrawEvent& e : m_Probe.events)
    {
        if (!e.draw)
        {
            lastPass = &e;
            continue;
        }
        drawn.push_back(e.renderer);
        // The raster bias is 1 and 1 while casters are drawn; the checks after the loop expect 0
        // again.
        EXPECT_EQ(e.depthBias, 1.0f);
        EXPECT_EQ(e.slopeBias, 1.0f);
        EXPECT_EQ(e.forcedCull, e.renderer == twoSided ? 0 : -1) << "two-sided casters draw without culling";
        EXPECT_EQ(e.casterBias.z, lightBias.z) << "the full bias is back by the draw";
        ASSERT_NE(lastPass, nullptr);
        // Line renderers take no normal bias while their pass is applied; the rest stays.
        EXPECT_EQ(lastPass->casterBias.z, e.renderer == lineRenderer ? 0.0f : lightBias.z);
        EXPECT_EQ(lastPass->casterBias.x, lightBias.x);
        EXPECT_EQ(lastPass->casterBias.y, lightBias.y);
    }
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn.back(), twoSided) << "two-sided casters sort last";
    // The device must leave the call with no bias and no forced culling, otherwise the camera's
    // own drawing would be offset or drawn without culling.
    EXPECT_EQ(m_Probe.GetGlobalDepthBias(), 0.0f);
    EXPECT_EQ(m_Probe.GetGlobalSlopeDepthBias(), 0.0f);
    EXPECT_EQ(m_Probe.GetForcedCullMode(), -1);
    const Vector4f& after = m_Probe.GetBuiltinParamValues().GetVector(48);
    EXPECT_EQ(after.x, lightBias.x);
    EXPECT_EQ(after.z, lightBias.z);

    // A pass without a caster of its bit draws nothing and leaves the bias alone.
    Clear();
    AddCaster(kRendererMesh, 1, 0.5f, 0.0f, mesh, 2);
    // Values other than 0 on purpose: a call that set the bias and reset it at the end would leave
    // 0 here, which shows that the empty case returns before touching it.
    m_Probe.SetGlobalDepthBias(0.25f, 0.5f);
    Render();
    EXPECT_TRUE(m_Probe.events.empty());
    EXPECT_EQ(m_Probe.GetGlobalDepthBias(), 0.25f);
    m_Probe.SetGlobalDepthBias(0.0f, 0.0f);
}

// Both casters share the material and the renderer type, so the fade is the only thing that can
// split the pass. The fade is a shader value read with the pass, so casters of different buckets
// cannot share one.
TEST_F(ShadowCasterDrawTest, ALODFadeBucketChangeStartsAPass)
{
    Material* material = MakeOpaqueMaterial("ShadowCaster", 2000);
    const struct
    {
        float first, second;
        int passes;
    } cases[] = {{0.49f, 0.51f, 2}, {0.50f, 0.52f, 1}, {0.3f, -0.3f, 2}, {0.0f, 0.0f, 1}};
    for (const auto& c : cases)
    {
        Clear();
        AddCaster(kRendererMesh, 1, 0.2f, c.first, material);
        AddCaster(kRendererMesh, 1, 0.4f, c.second, material);
        Render();
        EXPECT_EQ(PassCount(), c.passes) << c.first << " -> " << c.second;
        // The events that are not passes are the draws, so this counts 2 whether or not the pass
        // was split.
        EXPECT_EQ(m_Probe.events.size() - size_t(PassCount()), 2u) << "both casters draw";
    }
}
// The spot light's caster test, as its culling job builds it: the light's frustum planes and the
// renderer's local box against the frustum in its own space.
TEST_F(ShadowsTest, SpotFrustumDropsCastersBehindTheLight)
{
    CasterProbeDevice probe;
    Light* spot = MakeSpotLight(Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
    Matrix4x4f projection;
    // The near plane is almost at the light, so a caster right in front of it is kept; the far
    // plane is the range of 10.
    projection.SetPerspectiveCotan(spot->GetCotanHalfSpotAngle(), 0.0001f, spot->GetRange());
    Matrix4x4f flipZ;
    // A perspective projection of this kind looks along -z, while the light shines along its local
    // +z. Without the flip the frustum would open backwards and the caster behind the light would
    // pass.
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f view = flipZ * spot->GetWorldToLocalMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(projection * view, planes);
    ShadowCullData data;
    ShadowCasterFilter filter;
    filter.cullData = &data;
    // All layers pass, so only the frustum decides.
    filter.cullingMask = 0xffffffffu;
    filter.spotView = &view;
    filter.spotProjection = &projection;
    filter.spotPlanes = planes;

    // Each box reaches 0.25 from its centre. The one just behind spans z from -0.55 to -0.05 and
    // misses the cone entirely, the one around the light spans -0.25 to 0.25 and touches it, and
    // the one beyond the range starts at 10.25, past the limit of 10.
    const struct
    {
        const char* name;
        Vector3f center;
        bool kept;
    } cases[] = {
        {"ahead", {0.0f, 0.0f, 5.0f}, true},
        {"behind", {0.0f, 0.0f, -5.0f}, false},
        {"just behind", {0.0f, 0.0f, -0.3f}, false},
        {"around the light", {0.0f, 0.0f, 0.0f}, true},
        {"beside the cone", {8.0f, 0.0f, 3.0f}, false},
        {"beyond the range", {0.0f, 0.0f, 10.5f}, false},
    };
    constexpr size_t kCount = sizeof(cases) / sizeof(cases[0]);
    std::vector<std::unique_ptr<CasterProbeRenderer>> renderers;
    std::vector<SceneNode> nodes(kCount);
    std::vector<AABB> bounds(kCount);
    std::vector<int32_t> indices(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        renderers.push_back(std::make_unique<CasterProbeRenderer>(kRendererMesh, probe));
        renderers.back()->SetCastShadows(1);
        bounds[i] = renderers.back()->Place(cases[i].center, Vector3f(0.25f, 0.25f, 0.25f));
        nodes[i].renderer = renderers.back().get();
        indices[i] = int32_t(i);
    }
    IndexList visible;
    // The list is only a view of the indices vector. The filter moves the survivors to the front
    // of it and lowers size.
    visible.indices = indices.data();
    visible.size = visible.reservedSize = int32_t(kCount);
    FilterSpotLightShadowCasters(visible, nodes.data(), bounds.data(), filter);
    // The result is read back by index and not by position, so the order of the survivors does not
    // matter.
    std::vector<bool> kept(kCount, false);
    for (int32_t i = 0; i < visible.size; ++i)
        kept[size_t(visible.indices[i])] = true;
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(kept[i], cases[i].kept) << cases[i].name;
}

// A directional light's whole map on the recording device: its size per cascade layout and the
// world-to-shadow matrices of slots that draw nothing.
class ShadowMapRenderTest : public ShadowsTest
{
protected:
    void SetUp() override
    {
        ShadowsTest::SetUp();
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Probe);
        // Stand-in surfaces, so the map's texture can be made.
        m_Probe.StartCallLog();
        GraphicsCaps& caps = GetGraphicsCaps();
        // ApplyMesaShadowCaps left this off, while the tests here lay out up to four cascades.
        caps.hasCascadedShadowMaps = true;
        caps.maxRenderTextureSize = 8192;
        // Below 480 MB, so the size limits are not doubled.
        caps.videoMemoryMB = 256.0f;
        caps.supportsRenderTextureFormat[kRTFormatShadowmap] = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        for (QualitySetting& level : m_Quality->GetLevels())
        {
            level.shadowProjection = 0;
            level.shadowResolution = 1;
        }
        m_Light = MakeDirectionalLight(1.0f);
        // The settings are edited as a copy and only take effect through SetShadows.
        ShadowSettings shadows = m_Light->GetShadows();
        shadows.m_Type = 1;
        m_Light->SetShadows(shadows);
        m_Material = MakeCasterMaterial();
        m_Renderer = std::make_unique<CasterProbeRenderer>(kRendererMesh, m_Probe);
        m_Renderer->SetCastShadows(1);
        m_Renderer->material = m_Material;
        // The caster stands 6 units ahead, within both the shadow distance and the receiver box
        // given to ShadowMapRender.
        m_Bounds = m_Renderer->Place(Vector3f(0.0f, 0.0f, 6.0f), Vector3f(0.5f, 0.5f, 0.5f));
        m_Node.renderer = m_Renderer.get();
        // The scene is wired by hand as a single node: m_Index is 0 and picks it from the first
        // renderer list. All of these are raw pointers to members, so they hold for the fixture's
        // lifetime.
        m_Parameters.renderers[0].nodes = &m_Node;
        m_Parameters.renderers[0].bounds = &m_Bounds;
        m_Entry.visibleLists[0] = IndexList{&m_Index, 1, 1};
    }
    void TearDown() override
    {
        // The pooled textures were made on m_Probe and are destroyed while it is still the active
        // device.
        GetTempBufferPool().DestroyAll();
        m_Renderer.reset();
        ShadowsTest::TearDown();
        SetGfxDevice(m_PreviousDevice);
    }
    Material* MakeCasterMaterial()
    {
        Shader::CreateStaticTables();
        auto* shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        // The LightMode tag is what makes this the pass that a caster is drawn with.
        shader->SetScriptText("Shader \"Test/ShadowMapCaster\" { SubShader { Pass { Tags { "
                              "\"LightMode\"=\"ShadowCaster\" } Color (1,1,1,1) } } }");
        Material* material = Material::CreateMaterial(shader, 0);
        // Materials are destroyed before their shaders.
        m_Objects.insert(m_Objects.begin(), material);
        m_Objects.push_back(shader);
        return material;
    }
    // The map for the camera; a shadow distance at the near plane leaves no cascade to draw.
    RenderTexture* Render(bool noShadowRange, Matrix4x4f matrices[4])
    {
        TestLightingCamera camera;
        camera.Refresh();
        SetupShadowCullData(camera, camera.position, nullptr, -1, m_Parameters, m_Data);
        // Comes after SetupShadowCullData, which fills in the distance. An end equal to the near
        // plane makes the range empty.
        if (noShadowRange)
            m_Data.shadowDistance = m_Data.projectionNear;
        ActiveLight record{};
        record.light = m_Light;
        record.casterResults = &m_Entry;
        record.lightType = kLightDirectional;
        record.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        const MinMaxAABB receivers(Vector3f(-3.0f, -3.0f, 2.0f), Vector3f(3.0f, 3.0f, 12.0f));
        return ShadowMapRender(m_Data, record, receivers, m_PassContext, matrices);
    }

    CasterProbeDevice m_Probe;
    GfxDevice* m_PreviousDevice = nullptr;
    Light* m_Light = nullptr;
    Material* m_Material = nullptr;
    std::unique_ptr<CasterProbeRenderer> m_Renderer;
    SceneNode m_Node;
    AABB m_Bounds;
    int32_t m_Index = 0;
    SceneCullingParameters m_Parameters;
    ShadowCullingEntry m_Entry;
    GlobalShaderState m_PassContext;
};

// Compares all sixteen numbers exactly. That suits its use here, where a slot is either a copy of
// another matrix or a constant.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::equal(a.GetPtr(), a.GetPtr() + 16, b.GetPtr());
}

TEST_F(ShadowMapRenderTest, CascadeLayoutSizesAndUndrawnSlots)
{
    Matrix4x4f identity, zero;
    identity.SetIdentity();
    std::fill(zero.GetPtr(), zero.GetPtr() + 16, 0.0f);
    const struct
    {
        int cascades;
        bool noShadowRange;
        // One cascade fills the square and four share it two by two. Two cascades need only one
        // row of tiles, so that map is half as high.
        int heightDivisor;
        // Without a shadow range every slot is slot 3's: the identity of four laid-out cascades,
        // otherwise the cleared matrix.
        const Matrix4x4f* everySlot;
    } cases[] = {
        {1, false, 1, nullptr}, {2, false, 2, nullptr}, {4, false, 1, nullptr},
        {1, true, 1, &zero},    {2, true, 2, &zero},    {4, true, 1, &identity},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, no range " << c.noShadowRange);
        SetShadowQuality(1, c.cascades);
        Matrix4x4f matrices[4];
        // The slots go in as the identity, so a slot that comes back as zeros was written by the
        // call.
        for (Matrix4x4f& m : matrices)
            m.SetIdentity();
        m_Probe.events.clear();
        RenderTexture* map = Render(c.noShadowRange, matrices);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(m_Data.shadowCascadeCount, c.cascades);
        // Worked out from the shift and view size that Render has just stored in m_Data, so it has
        // to follow that call.
        const int size = CalculateShadowMapSize(kLightDirectional, m_Data.shadowResolutionShift,
                                                m_Data.viewWidth, m_Data.viewHeight, 1.0f, 1.0f);
        EXPECT_EQ(map->GetWidth(), size);
        EXPECT_EQ(map->GetHeight(), size / c.heightDivisor);
        const bool drew = std::any_of(m_Probe.events.begin(), m_Probe.events.end(),
                                      [](const CasterDrawEvent& e) { return e.draw; });
        if (c.everySlot != nullptr)
        {
            EXPECT_FALSE(drew);
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(SameMatrix(matrices[i], *c.everySlot)) << "slot " << i;
        }
        else
        {
            EXPECT_TRUE(drew);
            EXPECT_FALSE(SameMatrix(matrices[0], zero));
            EXPECT_FALSE(SameMatrix(matrices[0], identity));
            // Slots past the cascades sample like the first.
            for (int i = c.cascades; i < 4; ++i)
                EXPECT_TRUE(SameMatrix(matrices[i], matrices[0])) << "slot " << i;
        }
        // The map may still be the active target, so it is unbound before the pool can hand it to
        // someone else.
        RenderTexture::SetActive(nullptr);
        GetTempBufferPool().ReleaseTempBuffer(map);
    }
}
// A caster that is one level of a cross-fading LOD group casts with the camera's fade for it, as
// it draws; a renderer in no LOD group casts fully faded in.
TEST_F(ShadowMapRenderTest, ACrossFadingLODLevelCastsWithItsFade)
{
    // One cascade keeps the draws to a single slice.
    SetShadowQuality(1, 1);
    uint8_t masks[1] = {0x3}; // levels 0 and 1 both drawn: cross-fading
    float fades[1] = {0.25f};
    LODDataArray lod;
    lod.masks = masks;
    lod.fades = fades;
    lod.count = 1;
    // Points at local arrays, which is why the pointer and the count are cleared at the end of the
    // test, before the fixture is torn down.
    m_Parameters.lodDataArrays = &lod;
    m_Parameters.lodDataArrayCount = 1;
    // Taken as a magnitude, since the sign ComputeLODFade may give is not expected in the caster's
    // slot.
    const float expected =
        std::fabs(LODGroupManager::ComputeLODFade(0, 0x1, masks, fades)); // the renderer is level 0
    // The renderer without a group expects 0, so an expected fade of 0 would make the two cases
    // look alike.
    ASSERT_GT(expected, 0.0f);
    for (bool inGroup : {true, false})
    {
        SCOPED_TRACE(inGroup ? "level 0 of the group" : "no LOD group");
        // A mask of 0 is what puts the node outside any LOD group; the two indices stay the same
        // in both runs.
        m_Node.lodMask = inGroup ? 0x1 : 0;
        m_Node.lodIndexTable = 0;
        m_Node.lodGroupIndex = 0;
        m_Probe.events.clear();
        Matrix4x4f matrices[4];
        RenderTexture* map = Render(false, matrices);
        ASSERT_NE(map, nullptr);
        int draws = 0;
        for (const CasterDrawEvent& e : m_Probe.events)
            if (e.draw)
            {
                ++draws;
                EXPECT_FLOAT_EQ(e.lodFade, inGroup ? expected : 0.0f);
            }
        // Without a single draw the loop above would have checked nothing.
        EXPECT_GT(draws, 0);
        RenderTexture::SetActive(nullptr);
        GetTempBufferPool().ReleaseTempBuffer(map);
    }
    m_Parameters.lodDataArrays = nullptr;
    m_Parameters.lodDataArrayCount = 0;
}

// The camera's custom culling callback may drop casters of the camera's own shadowed lights after
// the light's filters; the jobs of a later light pass do without it.
int g_CustomCullingCalls = 0;
// The sum of the list capacities the callback was given. With one dynamic renderer a single call
// adds 1, so a job that was handed more than its share would show up.
int32_t g_CustomCullingRoom = 0;
// Drops every caster by emptying the list. The callback is a plain function, so its counts live in
// globals; they are read only after the culling fence has been waited for.
void DropCasters(const SceneNode*, const AABB*, IndexList& visible, void*)
{
    ++g_CustomCullingCalls;
    g_CustomCullingRoom += visible.reservedSize;
    visible.size = 0;
}

TEST_F(ShadowMapRenderTest, TheCamerasCustomCullingReachesItsOwnLightsCasters)
{
    SetShadowQuality(1, 1);
    TestLightingCamera camera;
    camera.Refresh();
    // The camera's six planes, as its culling makes them.
    float baseDistance = 0.0f;
    camera.CalculateShadowCullPlanes(camera.GetWorldToClipMatrix(), camera.farClip,
                                     m_Parameters.cullingPlanes, baseDistance);
    m_Parameters.cullingPlaneCount = 6;
    SetupShadowCullData(camera, camera.position, nullptr, -1, m_Parameters, m_Data);
    // A dynamic renderer: the static list keeps only what the camera's static culling saw.
    m_Parameters.renderers[1] = m_Parameters.renderers[0];
    m_Parameters.renderers[1].size = 1;
    m_Parameters.renderers[0] = CullingNodeSource{};
    m_Parameters.needsLighting = true;
    m_Parameters.customCullingCallback = &DropCasters;
    // One hand-made light record takes the place of the camera's light culling, marked as having
    // visible shadows over the full screen.
    ActiveLights lights;
    ActiveLight* record = lights.AddRecord();
    ASSERT_NE(record, nullptr);
    *record = ActiveLight{};
    record->light = m_Light;
    record->lightType = kLightDirectional;
    record->shadowsVisible = 1;
    record->screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case
    {
        bool cameraLights; // the camera's pass, else a later light pass
        int calls;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}})
    {
        SCOPED_TRACE(testing::Message() << "camera lights " << c.cameraLights);
        CullResults results;
        results.activeLights = &lights;
        results.shadowCullData = &m_Data;
        results.sceneCullParameters = m_Parameters;
        // The cull data must refer to the copy inside results, which the jobs work with, and not
        // to the fixture's own parameters.
        m_Data.sceneCullParameters = &results.sceneCullParameters;
        const int count = PrepareShadowCullingEntries(results);
        ASSERT_EQ(count, 1);
        // Reset for each run, since the globals keep the counts of the last one.
        g_CustomCullingCalls = 0;
        g_CustomCullingRoom = 0;
        // The same light and entry go through both schedulers. Only the camera's one is expected
        // to run the custom callback.
        if (c.cameraLights)
            ScheduleShadowCasterCullingWithOcclusion(count, results.sceneCullParameters, results);
        else
            ScheduleShadowCasterCulling(0, count, results);
        ShadowCullingEntry& entry = results.shadowCullingEntries[0];
        // The filters run as jobs, so neither the list nor the two counters are final before this
        // wait.
        entry.cullingFence.Sync();
        // The list is expected to be empty in both runs, so it is the counters below that tell the
        // two passes apart.
        EXPECT_EQ(entry.visibleLists[1].size, 0);
        // Once per job of the light's dynamic list, over that job's share of it.
        EXPECT_EQ(g_CustomCullingCalls, c.calls);
        EXPECT_EQ(g_CustomCullingRoom, c.calls);
        // results ends with this iteration, so the pointer into it is cleared first.
        m_Data.sceneCullParameters = nullptr;
    }
}

// Fills in x, y, width and height. The two sizes differ, so a screen map with swapped sides would
// be noticed.
bool ShadowsTestCameraRect(int32_t out[4])
{
    out[0] = out[1] = 0;
    out[2] = 64;
    out[3] = 48;
    return true;
}

// With the collector shader in place the directional map becomes a screen-space one: the receivers
// then sample SCREEN, not DEPTH, and the light's map goes back to the pool once.
TEST_F(ShadowMapRenderTest, CollectionSwitchesToTheScreenKeywordsAndReleasesTheMapOnce)
{
    const RenderTargetHooks savedHooks = GetRenderTargetHooks();
    RenderTargetHooks hooks = savedHooks;
    hooks.currentCameraPixelRect = &ShadowsTestCameraRect;
    SetRenderTargetHooks(&hooks);
    auto* mapper = static_cast<ScriptMapper*>(
        Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The collector shader is looked up by name through this manager, so it has to be in its slot
    // before the collection.
    SetManagerPtrByIndex(kManagerIndexScriptMapper, mapper);
    auto* collector =
        static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    collector->Reset();
    collector->SetScriptText(
        "Shader \"Hidden/Internal-PrePassCollectShadows\" { SubShader { Pass { Color (1,1,1,1) } } }");
    // The fixture destroys the shader with its other objects; the mapper is not in that list and
    // is destroyed by hand at the end.
    m_Objects.push_back(collector);
    // The name must match the one the collector asks for. Without this entry the call would take
    // the failure path and answer null.
    mapper->AddShader(PPtr<Shader>(collector->GetInstanceID()), "Hidden/Internal-PrePassCollectShadows");

    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
    TempBufferPool& pool = GetTempBufferPool();
    const int takenBefore = pool.GetTakenCount();
    RenderTexture* map = pool.GetTempBuffer(64, 64, 1, kRTFormatShadowmap, 0, 1, 1);
    ASSERT_NE(map, nullptr);
    ShaderKeywordSet& keywords = m_PassContext.keywords.keywords;
    SetShadowKeywords(keywords, kLightDirectional, 1, false, false);
    // Makes sure DEPTH was on, so that finding it off later means the collection removed it.
    ASSERT_TRUE(keywords.IsEnabled(kShadowKeywordDepth));
    TestLightingCamera camera;
    camera.Refresh();
    // From here on the light's map belongs to the collector. On success the caller owns the
    // answered screen map instead and has to release that one.
    RenderTexture* screen = ScreenSpaceShadowCollect(camera, map, 1, m_PassContext);
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->GetName(), "Screenspace ShadowMap");
    EXPECT_EQ(screen->GetWidth(), 64);
    EXPECT_EQ(screen->GetHeight(), 48);
    const std::vector<std::string> calls = m_Probe.GetCallLog();
    // The name is compared as a prefix, because the log entry goes on with the vertex's arguments.
    // Four vertices are one quad, so a second draw would be noticed.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("ImmediateVertex(", 0) == 0; }),
              4)
        << "one quad over the screen map";
    EXPECT_TRUE(keywords.IsEnabled(kShadowKeywordScreen));
    EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordDepth));
    // One map was taken by the test, one by the collector, and one went back: 2 - 1 = 1. Releasing
    // the light's map twice or not at all would change the sum.
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 1) << "the screen map taken, the light's map released";
    RenderTexture::SetActive(nullptr);
    pool.ReleaseTempBuffer(screen);
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);

    // Runs while the mapper and the collector shader still exist.
    CleanupScreenSpaceShadows();
    // The slot is emptied before the mapper is destroyed, so nothing can reach it through the
    // manager table afterwards.
    SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
    DestroySingleObject(mapper);
    SetRenderTargetHooks(&savedHooks);
}
} // namespace
